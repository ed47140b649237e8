// The standby and heart-beat telegrams: four senders on the kit's network-parameter services
// (three attempts each, no pause) and the burst of the controller's own standby-on frame.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "vostrel/StandbyOnFrame.h"
#include "zadode/access/AccessPortException.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/LinkLayerManagement.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"
#include "zadode/services/NetworkParameterWriteBroadcast.h"
#include "zadode/services/NetworkParameterWriteSystemBroadcast.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <chrono>

using namespace sleepmode;
namespace services = zadode::services;

namespace {

const int Attempts = 3;

// Whether the exception is one of the answers a device may give instead of the echo: an empty
// value (object type or property not supported, negative) or another object type or property.
bool isRefusingAnswer(const Poco::Exception& e) {
    return dynamic_cast<const services::ObjectTypeNotSupportedException*>(&e) != nullptr ||
           dynamic_cast<const services::PropertyIdNotSupportedException*>(&e) != nullptr ||
           dynamic_cast<const services::DeviceErrorException*>(&e) != nullptr ||
           dynamic_cast<const services::NegativeResponseException*>(&e) != nullptr;
}

bool isTimeout(const Poco::Exception& e) {
    return dynamic_cast<const services::ResponseTimeoutException*>(&e) != nullptr;
}

// Priority of an attempt's failure line for the senders that await an answer: information
// while attempts remain for the device's own answers, error on the last and for the rest.
// `quietTimeouts`: time-outs stay at information on every attempt.
Poco::Message::Priority answeredPriority(const Poco::Exception& e, int attempt, bool quietTimeouts) {
    if (dynamic_cast<const Poco::NullPointerException*>(&e) != nullptr) return Poco::Message::PRIO_ERROR;
    if (isTimeout(e))
        return quietTimeouts || attempt < Attempts ? Poco::Message::PRIO_INFORMATION : Poco::Message::PRIO_ERROR;
    if (isRefusingAnswer(e))
        return attempt < Attempts ? Poco::Message::PRIO_INFORMATION : Poco::Message::PRIO_ERROR;
    return Poco::Message::PRIO_ERROR;
}

// Up to three attempts of `attempt` (which runs one kit service and returns its property text);
// every POCO failure is logged with the priority `priority` gives and costs one attempt. No
// attempt starts once `stopped` holds, nor after one was cancelled (its service port is closed
// for good). Other exceptions pass to the caller.
template <typename Attempt, typename Priority, typename Stopped>
bool tryThreeTimes(const char* signature, Attempt&& attempt, Priority&& priority, Stopped&& stopped) {
    for (int n = 1; n <= Attempts; ++n) {
        if (stopped()) return false;
        try {
            const std::string properties = attempt();
            SLEEP_LOG(Poco::Message::PRIO_INFORMATION, std::string(signature) + ": " + properties);
            return true;
        } catch (const services::OperationCancelledException& e) {
            ZADODE_KIT_LOG(Logger, Poco::Message::PRIO_ERROR, std::string(signature) + ": " + e.displayText());
            return false;
        } catch (const Poco::Exception& e) {
            const Poco::Message::Priority prio = priority(e, n);
            ZADODE_KIT_LOG(Logger, prio, std::string(signature) + ": " + e.displayText());
        }
    }
    return false;
}

Poco::Message::Priority alwaysError(const Poco::Exception&, int) { return Poco::Message::PRIO_ERROR; }

bool never() { return false; }

// How long one frame of the burst may take from its send to its own L_Data.con, as the
// serial-port bridge's send allows. Without the transmit thread the port's own wait has taken
// the confirmation already. With the transmit thread a frame still queued when this time is up
// is taken back unsent, so a frame Java was not told of never goes out later; once sent, it
// has at least the services' confirmation window for its L_Data.con.
const std::chrono::milliseconds OwnFrameConfirmWait(3000);
// How often a frame's confirmation wait looks at the stop and the tear-down.
const unsigned int OwnFrameStopLook = 50;

}  // namespace

bool DeviceSleepModeControllerJniAdapter::sendBroadcastStandbyModeOff() {
    return tryThreeTimes(
        "bool DeviceSleepModeControllerJniAdapter::sendBroadcastStandbyModeOff()",
        [&] {
            // Queue-only: with the transmit thread the broadcast is queued once and not awaited.
            if (!queuedServicePort) throw Poco::NullPointerException(NoServicePort);
            services::NetworkParameterWriteBroadcast service(queuedServicePort);
            service.run(StandbyObjectType, StandbyPropertyId, commandValue({}, CommandStandbyOff));
            return service.toString();
        },
        alwaysError, never);
}

bool DeviceSleepModeControllerJniAdapter::sendBroadcastHeartBeat() {
    bool sent = false;
    reportingFailures("sendBroadcastHeartBeat", [&] {
        sent = tryThreeTimes(
            "bool DeviceSleepModeControllerJniAdapter::sendBroadcastHeartBeat()",
            [&] {
                const std::shared_ptr<services::ServicePort> here = servicePortHere();
                if (!here) throw Poco::NullPointerException(NoServicePort);
                services::NetworkParameterWriteBroadcast service(here);
                service.run(StandbyObjectType, StandbyPropertyId,
                            commandValue({}, CommandHeartBeat, heartBeatTime.load()));
                return service.toString();
            },
            alwaysError, [this] { return cycleStopped(); });
    });
    return sent;
}

bool DeviceSleepModeControllerJniAdapter::sendSystemBroadcastCommand(const char* signature,
                                                                     const VectorSerialNumber& serialNumber,
                                                                     unsigned char command, bool quietTimeouts) {
    // Only the addressed device's answer counts (another device may answer first).
    return tryThreeTimes(
        signature,
        [&] {
            const std::shared_ptr<services::ServicePort> here = servicePortHere();
            if (!here) throw Poco::NullPointerException(NoServicePort);
            services::NetworkParameterWriteSystemBroadcast service(here);
            service.run(StandbyObjectType, StandbyPropertyId, commandValue(serialNumber, command), serialNumber);
            return service.toString();
        },
        [quietTimeouts](const Poco::Exception& e, int n) { return answeredPriority(e, n, quietTimeouts); },
        [this] { return cycleStopped(); });
}

bool DeviceSleepModeControllerJniAdapter::sendSystemBroadcastStandbyModeOn(VectorSerialNumber serialNumber) {
    return sendSystemBroadcastCommand(
        "bool DeviceSleepModeControllerJniAdapter::sendSystemBroadcastStandbyModeOn(VectorSerialNumber)", serialNumber,
        CommandStandbyOn, true);
}

bool DeviceSleepModeControllerJniAdapter::sendSystemBroadcastWaitForHeartBeat(VectorSerialNumber serialNumber) {
    return sendSystemBroadcastCommand(
        "bool DeviceSleepModeControllerJniAdapter::sendSystemBroadcastWaitForHeartBeat(VectorSerialNumber)",
        serialNumber, CommandWaitForHeartBeat, false);
}

bool DeviceSleepModeControllerJniAdapter::sendSystemBroadcastStandbyModeOnWithoutWaitToResponse(
    VectorSerialNumber serialNumber, int count) {
    // One burst at a time: the receive path's and the heart beat's frames never interleave.
    Poco::FastMutex::ScopedLock lock(sendMutex);
    // True once a frame was confirmed positively: only then has the device been answered. The
    // heart beat's burst ends at a stop.
    bool sent = false;
    try {
        if (!port) throw Poco::NullPointerException(NoSerialPort);
        const std::vector<unsigned char> localSerialNumber = port->getSerialNumber();
        if (localSerialNumber.empty()) return false;
        const unsigned short localAddress = static_cast<unsigned short>(port->getIndividualAddress() & 0xFFFF);
        const std::shared_ptr<zadode::access::TelegramPacket> packet = std::make_shared<zadode::access::TelegramPacket>(
            buildStandbyOnFrame(localSerialNumber, localAddress, serialNumber));
        for (int i = 0; i < count && !cycleStopped(); ++i) {
            sendOwnFrame(packet);
            sent = true;
        }
    } catch (const Poco::Exception& e) {
        SLEEP_LOG(Poco::Message::PRIO_WARNING, e.displayText());
    } catch (const std::exception& e) {
        reportStdException("sendSystemBroadcastStandbyModeOnWithoutWaitToResponse", e);
    } catch (...) {
        reportUnexpected("sendSystemBroadcastStandbyModeOnWithoutWaitToResponse");
    }
    return sent;
}

void DeviceSleepModeControllerJniAdapter::sendOwnFrame(const std::shared_ptr<zadode::access::TelegramPacket>& packet) {
    namespace access = zadode::access;
    typedef zadode::connector::QueueConnector::Transmission Transmission;
    typedef std::chrono::steady_clock Clock;
    // With lazy confirm a missing confirmation is no failure: nothing to wait for.
    if (port->isLazyConfirm()) {
        port->send(packet);
        return;
    }
    const std::vector<unsigned char>& bytes = packet->getBuffer();
    const Clock::time_point deadline = Clock::now() + OwnFrameConfirmWait;
    // The heart beat's frames end at its stop, every frame at the adapter's tear-down.
    const auto givenUp = [this] { return cycleStopped() || callbackGate->isClosed(); };
    // Opened before the send, so the confirmation the port's own wait sees is here too.
    zadode::connector::ScopedQueueConnectorRxQueue confirmations(*port, access::LinkLayerManagement::confirmationOf(bytes));
    // A frame given up while still queued is taken back: it never goes out.
    if (port->sendAndAwaitTransmission(packet, [&] { return Clock::now() >= deadline || givenUp(); }) !=
        Transmission::Ended)
        throw Poco::TimeoutException();
    const Clock::time_point until =
        std::max(deadline, Clock::now() + std::chrono::milliseconds(zadode::services::ServicePort::ConfirmWindow));
    std::shared_ptr<access::TelegramPacket> confirmation;
    while (!confirmation) {
        try {
            confirmation = access::LinkLayerManagement::wait_L_Data_Con(confirmations, OwnFrameStopLook, bytes);
        } catch (const Poco::TimeoutException&) {
            // None in time fails the send like a missing line.
            if (Clock::now() >= until || givenUp()) throw;
        }
    }
    if (access::LinkLayerManagement::isNegativeConfirmation(*confirmation))
        throw access::AccessPortException("Negative L_Data.con");
}
