#include "zadode/services/Collection.h"

#include "zadode/access/KnxPort.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/KitLog.h"
#include "zadode/connector/ScopedConnectorSignals.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace zadode {
namespace services {
namespace {

const char* const LoggerName = "zadode.services.Collection";

// The wait for answers looks for a cancel or a close of the service port at least this often.
const long CancelCheckInterval = 50; // milliseconds

// Hands one received packet to the handler: a frame that cannot be read is not an answer.
void offer(const std::shared_ptr<connector::AbstractPacket>& packet, const TelegramHandler& handler)
{
    try {
        std::shared_ptr<access::TelegramPacket> telegram = access::TelegramPacket::convert(packet, false);
        if (telegram)
            handler(telegram->getBuffer());
    } catch (const Poco::Exception&) {
    } catch (const std::exception& e) {
        ZADODE_KIT_LOG(LoggerName, Poco::Message::PRIO_WARNING, std::string("answer dropped: ") + e.what());
    }
}

// A cancel of the running service, or a close of its service port by a tear-down.
void checkStopped(const ServicePort& servicePort)
{
    servicePort.checkCancelled();
    if (servicePort.isClosed())
        throw OperationCancelledException();
}

void offerWaiting(connector::ScopedQueueConnectorRxQueue& answers, const TelegramHandler& handler)
{
    while (std::shared_ptr<connector::AbstractPacket> packet = answers.tryGetPacket())
        offer(packet, handler);
}

// On the signal thread the port takes frames for the slots only up to its
// highest bound while this call waits; beyond it the answers stay on the
// line, so the result would be incomplete.
void checkReceived(const connector::ScopedQueueConnectorRxQueue& answers)
{
    if (!answers.receiveHeldBack())
        return;
    ZADODE_KIT_LOG(LoggerName, Poco::Message::PRIO_ERROR,
        Poco::format("Collection on the signal thread ended: %z received packets wait for this thread, "
                     "so further answers stay on the line",
            connector::Connector::NotificationSignalThreadCapacity));
    throw ResponseTimeoutException();
}

} // namespace

void validateWaitTime(const Service& service)
{
    if (service.getValue<unsigned int>(keys::WaitTime_In) > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        throw InvalidInputParameterException(keys::WaitTime_In);
}

void collectTelegrams(Service& service, knx::cemi::Frame& request, unsigned int waitMs, const TelegramHandler& handler)
{
    ServicePort& servicePort = service.getServicePort();
    access::KnxPort& port = servicePort.getAccessPort();
    if (waitMs > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        throw InvalidInputParameterException(keys::WaitTime_In);

    // The port's other handlers get packets during the run too, also while
    // Java has signals off; the guard counts, so the state afterwards is Java's.
    connector::ScopedConnectorSignals signals(port);
    // The answers come through a queue of this call's own, fed by the receive
    // thread: the call works on any thread, the signal thread included, which
    // cannot deliver signals while it runs this call. Opened before the send,
    // so answers that arrive during the confirmation count.
    connector::ScopedQueueConnectorRxQueue answers(port);
    // A service port closed by a tear-down sends nothing more.
    checkStopped(servicePort);
    servicePort.sendRequest(request, Service::DefaultTimeout);

    typedef std::chrono::steady_clock Clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        offerWaiting(answers, handler);
        checkStopped(servicePort);
        checkReceived(answers);
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0)
            break;
        if (std::shared_ptr<connector::AbstractPacket> packet
            = answers.waitForPacket(static_cast<unsigned int>(std::min(left, CancelCheckInterval))))
            offer(packet, handler);
    }
    offerWaiting(answers, handler);
    checkReceived(answers);
}

} // namespace services
} // namespace zadode
