// The receive path (the port's received-packet slot on the kit's signal thread) and the
// localisation mode of the devices Java lists.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "vostrel/JavaListWalk.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/MessageCode.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"
#include "services/WriteLocalisationMode.h"

#include <Poco/Exception.h>

using namespace sleepmode;

namespace {
const char* const NoList = "Keine gültige (Java) List-Instanz vorhanden.";

// A received cEMI message decoded with every octet after the APCI kept as data.
class ReceivedFrame : public zadode::knx::cemi::Frame {
public:
    ReceivedFrame() {
        addFormatter(&payload_);
        setMessageCode(0);
    }

private:
    zadode::knx::GreedyFormatter payload_;
};

// Holds the reporting thread's id for the report's duration.
class ReportingThread {
public:
    explicit ReportingThread(std::atomic<std::thread::id>& slot) : slot_(slot) { slot_ = std::this_thread::get_id(); }
    ~ReportingThread() { slot_ = std::thread::id(); }

private:
    std::atomic<std::thread::id>& slot_;
};
}  // namespace

void DeviceSleepModeControllerJniAdapter::onRxPacket(std::shared_ptr<zadode::connector::AbstractPacket> packet) {
    try {
        {
            // Nothing to watch for: nothing is decoded.
            Poco::ScopedReadRWLock guard(devicesLock);
            if (devices.empty() && !localisationModeActive) return;
        }
        const std::shared_ptr<zadode::access::TelegramPacket> telegram =
            zadode::access::TelegramPacket::convert(packet, false);
        if (!telegram) return;
        try {
            onRxPacketSteps(telegram);
        } catch (const Poco::Exception& e) {
            SLEEP_LOG(Poco::Message::PRIO_WARNING, e.displayText());
        }
    } catch (const std::exception& e) {
        reportStdException("onRxPacket", e);
    } catch (...) {
        reportUnexpected("onRxPacket");
    }
}

void DeviceSleepModeControllerJniAdapter::onRxPacketSteps(
    const std::shared_ptr<zadode::connector::AbstractPacket>& packet) {
    const std::shared_ptr<zadode::access::TelegramPacket> telegram =
        std::static_pointer_cast<zadode::access::TelegramPacket>(packet);
    // Only an L_Data.ind is of interest: other messages (confirmations, local management) are
    // not decoded at all.
    const std::vector<unsigned char>& bytes = telegram->getBuffer();
    if (bytes.empty() || bytes[0] != zadode::knx::cemi::MessageCode::L_Data_Ind) return;
    ReceivedFrame frame;
    frame.read(bytes);
    if (!frame.isValid() || frame.getMessageCode() != zadode::knx::cemi::MessageCode::L_Data_Ind) return;

    // Only a system broadcast with valid KNX RF information names its sender.
    VectorSerialNumber serialNumber;
    zadode::knx::cemi::extractRfAddress(frame, serialNumber);
    if (serialNumber.empty()) return;

    if (localisationModeActive && isLocalisationTelegramForDeviceNecessary(serialNumber)) {
        writeLocalisationMode();
        setLocalisationTelegramTransmittedToDevice(serialNumber);
        return;  // the registry reaches this device with its next telegram
    }

    DeviceData caught;
    if (!findDeviceAndEraseIt(serialNumber, &caught)) return;
    bool answered = false;
    try {
        if (heartBeatEnabled) setCatchDeviceIsInProgress();
        answered = sendSystemBroadcastStandbyModeOnWithoutWaitToResponse(serialNumber, 5);
    } catch (...) {
        endCatch(caught, true);
        throw;
    }
    // Nothing went out: the device was not answered and stays registered, unless Java
    // removed it meanwhile.
    endCatch(caught, !answered);
    if (answered) onDeviceSleepModeDisabled(toJavaSerialNumber(serialNumber), false);
}

void DeviceSleepModeControllerJniAdapter::setCatchDeviceIsInProgress() {
    Poco::ScopedWriteRWLock guard(catchLock);
    ++catchDeviceIsInProgress;
}

bool DeviceSleepModeControllerJniAdapter::isLocalisationTelegramForDeviceNecessary(VectorSerialNumber serialNumber) {
    bool necessary = false;
    reportingFailures("isLocalisationTelegramForDeviceNecessary", [&] {
        Poco::ScopedReadRWLock guard(localisationLock);
        const auto it = localisationDevices.find(serialNumber);
        necessary = it != localisationDevices.end() && !it->second;
    });
    return necessary;
}

void DeviceSleepModeControllerJniAdapter::setLocalisationTelegramTransmittedToDevice(VectorSerialNumber serialNumber) {
    try {
        Poco::ScopedWriteRWLock guard(localisationLock);
        const auto it = localisationDevices.find(serialNumber);
        if (it == localisationDevices.end()) return;  // the list was emptied meanwhile
        it->second = true;
        // The report runs with the lock held; enable and disable from inside it are refused.
        ReportingThread reporting(reportingThread);
        onLocalisationReport(serialNumber);
    } catch (const std::exception& e) {
        // POCO's exceptions included: reported under this operation's name.
        reportStdException("setLocalisationTelegramTransmittedToDevice", e);
    } catch (...) {
        reportUnexpected("setLocalisationTelegramTransmittedToDevice");
    }
}

void DeviceSleepModeControllerJniAdapter::writeLocalisationMode() {
    static const char* const sig = "void DeviceSleepModeControllerJniAdapter::writeLocalisationMode()";
    try {
        if (!queuedServicePort) throw Poco::NullPointerException(NoServicePort);
        if (!jniHelper) throw Poco::NullPointerException(NoJniHelper);
        // Queue-only: with the transmit thread the telegram is queued once and goes out at the
        // thread's pace; its result is not looked at, so the signal thread does not wait for it.
        zadode::services::WriteLocalisationMode service(queuedServicePort);
        service.run(true);
        SLEEP_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, service.toString()));
    } catch (const Poco::Exception& e) {
        SLEEP_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, e.displayText()));
    } catch (const std::exception& e) {
        reportStdException("writeLocalisationMode", e);
    } catch (...) {
        reportUnexpected("writeLocalisationMode");
    }
}

void DeviceSleepModeControllerJniAdapter::enableLocalisationModeAtDevices(JNIEnv* env, jobject,
                                                                          jobject serialNumbers) {
    static const char* const sig = "void DeviceSleepModeControllerJniAdapter::enableLocalisationModeAtDevices(JNIEnv*, "
                                   "_jobject*, _jobject*)";
    reportingFailures("enableLocalisationModeAtDevices", [&] {
        if (!serialNumbers) {
            SLEEP_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoList));
            return;
        }
        requireJniHelper();
        // The serial numbers are read before the lock is taken: Java runs under no adapter lock.
        std::vector<VectorSerialNumber> listed;
        vostrel::ScopedLocalRef<jclass> longClass(env, env->FindClass("java/lang/Long"));
        const jmethodID longValue = longClass ? env->GetMethodID(longClass.get(), "longValue", "()J") : nullptr;
        if (!longValue) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            throw Poco::NullPointerException("Die Methode java.lang.Long longValue ()J konnte nicht gefunden werden.");
        }
        const bool walked = vostrel::forEachJavaListElement(env, serialNumbers, [&](jint index, jobject element) {
            if (!element || !env->IsInstanceOf(element, longClass.get())) {
                SLEEP_LOG(Poco::Message::PRIO_WARNING,
                          createLogMessageString(sig, "Element " + std::to_string(static_cast<long>(index)) +
                                                          " ist keine gültige (Java) Long-Instanz und wird übersprungen."));
                return;
            }
            const jlong value = env->CallLongMethod(element, longValue);
            if (env->ExceptionCheck()) {
                env->ExceptionDescribe();
                env->ExceptionClear();
                return;
            }
            listed.push_back(jniHelper->ConvertSerialNumberToVector(value));
        });
        if (!walked) SLEEP_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, "Die Liste konnte nicht gelesen werden."));

        listForLocalisation(listed);
    });
}

void DeviceSleepModeControllerJniAdapter::listForLocalisation(const std::vector<VectorSerialNumber>& serialNumbers) {
    Poco::ScopedWriteRWLock guard(localisationLock);
    for (const VectorSerialNumber& serial : serialNumbers) localisationDevices.emplace(serial, false);  // served stays served
    localisationModeActive = true;
    connectPacketSignalRx();  // connects unless connected
}

void DeviceSleepModeControllerJniAdapter::disableLocalisationModeAtDevices() {
    reportingFailures("disableLocalisationModeAtDevices", [&] {
        Poco::ScopedWriteRWLock guard(localisationLock);
        localisationModeActive = false;
        for (const auto& entry : localisationDevices)
            if (entry.second) sendSystemBroadcastWaitForHeartBeat(entry.first);
        localisationDevices.clear();
        bool registryEmpty = false;
        {
            Poco::ScopedReadRWLock devicesGuard(devicesLock);
            registryEmpty = devices.empty();
        }
        if (registryEmpty) disconnectPacketSignalRxIfIdle();
    });
}
