// The sleep-mode controller adapter itself: construction, JNI helpers, the receive slot,
// the Java exception helper and the tear-down that brings every callback source to rest.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "vostrel/CyclicCallback.h"
#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "vostrel/JavaCallback.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniHelperFunctions.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/ServicePort.h"

#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <typeinfo>

namespace sleepmode {

const char* const Logger = "vostrel.DeviceSleepModeControllerJniAdapter";
const char* const FailedException =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceSleepModeControllerFailedException";
const char* const NoSerialPort = "Keine gültige FT12SerialPort-Instanz vorhanden.";
const char* const NoServicePort = "Keine gültige ServicePort-Instanz vorhanden.";
const char* const NoJniHelper = "Keine gültige JniHelperFunctions-Instanz vorhanden.";

// Building the text can itself throw, for instance when memory runs out. Since the function is
// noexcept, such an exception would end the process, so it is swallowed. typeid is applied to a
// polymorphic reference and therefore names the thrown type, not std::exception.
void reportStdException(const char* place, const std::exception& e) noexcept {
    try {
        printStackTrace(place, std::string(typeid(e).name()) + ", message = " + e.what());
    } catch (...) {
    }
}

void reportUnexpected(const char* place) noexcept {
    try {
        printStackTrace(place, "unexpected exception");
    } catch (...) {
    }
}

}  // namespace sleepmode

using namespace sleepmode;

// A null port does not make construction fail. The three port members stay null, and
// createHelperInstances later answers false for such an adapter.
DeviceSleepModeControllerJniAdapter::DeviceSleepModeControllerJniAdapter(
    std::shared_ptr<zadode::access::FT12_SerialPort> port_)
    : jniHelper(nullptr),
      javaVM(nullptr),
      proxyRef(nullptr),
      onDeviceSleepModeDisabledMethod(nullptr),
      onDeviceReceiveStateChangedMethod(nullptr),
      onLocalisationReportMethod(nullptr),
      localisationModeActive(false),
      heartBeatEnabled(false),
      heartBeatTime(5),
      heartBeatCallback(nullptr),
      heartBeatThread(nullptr),
      deviceSleepModeDataClass(nullptr),
      getSerialNumberMethod(nullptr),
      getIndividualAddressMethod(nullptr),
      isSleepModeSupportedMethod(nullptr),
      isHeartBeatModeEnabledMethod(nullptr),
      catchDeviceIsInProgress(0),
      registeredDevices(0),
      reportingThread(std::thread::id()),
      stopsUnderWay(0),
      cycleStopRequested(false),
      nativeGate(std::make_shared<zadode::utility::CallGate>()),
      callbackGate(std::make_shared<zadode::utility::CallGate>()) {
    if (!port_) {
        SLEEP_LOG(Poco::Message::PRIO_ERROR,
                  createLogMessageString("DeviceSleepModeControllerJniAdapter::DeviceSleepModeControllerJniAdapter("
                                         "std::tr1::shared_ptr<zadode::access::FT12_SerialPort>)",
                                         NoSerialPort));
        return;
    }
    port = port_;
    servicePort = CreateServicePort(port);
    // The stop's own broadcasts and the localisation telegram are queued once while the
    // transmit thread runs, so that Java's pause never delays a stop, a tear-down or the
    // signal thread.
    queuedServicePort = CreateServicePort(port);
    // Queue-only is set on this ServicePort object alone. servicePort shares the same serial port
    // but keeps waiting for its exchanges.
    queuedServicePort->setQueueOnly(true);
}

// There is no JNIEnv here, so the global references and jniHelper are not released.
// destroyHelperInstances has to run first, on a thread that has an env.
DeviceSleepModeControllerJniAdapter::~DeviceSleepModeControllerJniAdapter() {
    // Nothing leaves the destructor: each step reports its own failure.
    reportingFailures("~DeviceSleepModeControllerJniAdapter", [&] { bringToRest(); });
    // Each step has its own wrapper, so a failure in one does not skip the next. The count is
    // reset under the same lock as the map it describes.
    reportingFailures("~DeviceSleepModeControllerJniAdapter", [&] {
        Poco::ScopedWriteRWLock devicesGuard(devicesLock);
        devices.clear();
        registeredDevices = 0;
    });
    reportingFailures("~DeviceSleepModeControllerJniAdapter", [&] {
        Poco::ScopedWriteRWLock pingGuard(pingListLock);
        permanentPoweredDevicesToPing.clear();
    });
    // The ports go last because bringToRest still needs them: port to disconnect the slot,
    // queuedServicePort for the stop's broadcasts.
    servicePort.reset();
    queuedServicePort.reset();
    port.reset();
}

// Every call yields a separate object on the shared serial port, so closing one service port
// leaves the others open.
std::shared_ptr<zadode::services::ServicePort> DeviceSleepModeControllerJniAdapter::CreateServicePort(
    std::shared_ptr<zadode::access::FT12_SerialPort> port_) {
    return std::make_shared<zadode::services::ServicePort>(port_);
}

// Each step fills only what is still null, so a repeated call keeps the first proxy reference even
// if another proxy is passed. The exceptions serve as jumps to the one catch below and do not
// leave the method. A failure also brings the adapter to rest, because the clean-up goes through
// destroyHelperInstances.
bool DeviceSleepModeControllerJniAdapter::createHelperInstances(JNIEnv* env, jobject proxy) {
    static const char* const sig = "bool DeviceSleepModeControllerJniAdapter::createHelperInstances(JNIEnv*, _jobject*)";
    try {
        if (!port) throw Poco::NullPointerException(NoSerialPort);
        if (!servicePort) throw Poco::NullPointerException(NoServicePort);
        if (!javaVM && env->GetJavaVM(&javaVM) < 0) {
            javaVM = nullptr;
            throw Poco::NullPointerException("Die JavaVM-Instanz konnte nicht ermittelt werden.");
        }
        if (!proxyRef) {
            // The proxy argument is valid only during this native call, whereas callbacks arrive
            // later and on other threads, hence the global reference. NewGlobalRef gives null when
            // memory is short, which ends in the same exception as a null proxy.
            proxyRef = proxy ? env->NewGlobalRef(proxy) : nullptr;
            if (!proxyRef)
                throw Poco::NullPointerException("Keine gültige (Java) DeviceSleepModeControllerProxy-Instanz vorhanden.");
        }
        if (!jniHelper) jniHelper = new JniHelperFunctions();
        return true;
    } catch (const Poco::NullPointerException& e) {
        SLEEP_LOG(Poco::Message::PRIO_WARNING, createLogMessageString(sig, e.displayText()));
        destroyHelperInstances(env);
        return false;
    }
}

// Must not run inside one of the adapter's callbacks, which mayTearDownOnCurrentThread tells. A
// partly built adapter is fine, since each release is preceded by a null check, and a second call
// finds nothing left to release.
void DeviceSleepModeControllerJniAdapter::destroyHelperInstances(JNIEnv* env) {
    // No callback may start while the references go.
    bringToRest();
    // Method ids are not references and need no release, only forgetting.
    onDeviceSleepModeDisabledMethod = nullptr;
    onDeviceReceiveStateChangedMethod = nullptr;
    onLocalisationReportMethod = nullptr;
    reportingFailures("destroyHelperInstances", [&] {
        Poco::ScopedWriteRWLock guard(devicesLock);
        deviceInHeartBeatHandling.clear();
    });
    {
        // The class and its method ids are dropped under one lock, because the ids hold only while
        // the class stays loaded, and the global reference is what keeps it loaded.
        std::lock_guard<std::mutex> guard(classCacheMutex);
        if (deviceSleepModeDataClass) {
            env->DeleteGlobalRef(deviceSleepModeDataClass);
            deviceSleepModeDataClass = nullptr;
        }
        getSerialNumberMethod = nullptr;
        getIndividualAddressMethod = nullptr;
        isSleepModeSupportedMethod = nullptr;
        isHeartBeatModeEnabledMethod = nullptr;
    }
    javaVM = nullptr;
    if (proxyRef) {
        env->DeleteGlobalRef(proxyRef);
        proxyRef = nullptr;
    }
    if (jniHelper) {
        // Destroy receives the env that delete could not pass on, so it has to come first.
        jniHelper->Destroy(env);
        delete jniHelper;
        jniHelper = nullptr;
    }
}

// queuedServicePort stays open on purpose: the heart beat's stop, which follows in bringToRest,
// still sends its standby-off broadcasts through it.
void DeviceSleepModeControllerJniAdapter::cancelCalls() {
    if (servicePort) servicePort->close();
}

void DeviceSleepModeControllerJniAdapter::bringToRest() {
    // Close first: a slot invocation or a cycle that starts from now on does nothing.
    callbackGate->close();
    // Disconnecting prevents new invocations but does not wait for one already running; the wait
    // on the gate at the end covers that.
    disconnectPacketSignalRx();
    bool heartBeat = false;
    {
        // Looking first spares an adapter without a heart beat the stop and its broadcasts. The
        // lock ends with this block because std::mutex is not recursive and stopHeartBeat locks it
        // again.
        std::lock_guard<std::mutex> lifecycle(heartBeatMutex);
        heartBeat = heartBeatExists();
    }
    // The stop takes the mutex itself and does not hold it across the join.
    if (heartBeat) stopHeartBeat();
    // Invocations that passed the gate before it closed end before anything is released.
    callbackGate->waitForOtherThreads();
}

bool DeviceSleepModeControllerJniAdapter::insideOwnCallback() const { return callbackGate->heldByCurrentThread(); }

bool DeviceSleepModeControllerJniAdapter::mayTearDownOnCurrentThread() const {
    return !insideOwnCallback() && !vostrel::JavaCallbackFrame::onNativeCallbackThread();
}

// No lock is needed, as only the calling thread's own id can match. While no report runs, the
// stored default id equals that of no running thread.
bool DeviceSleepModeControllerJniAdapter::insideLocalisationReport() const {
    return reportingThread.load() == std::this_thread::get_id();
}

void DeviceSleepModeControllerJniAdapter::connectPacketSignalRx() {
    try {
        if (!port) throw Poco::NullPointerException(NoSerialPort);
        std::lock_guard<std::mutex> guard(slotMutex);
        // Repeated calls keep the present connection. Test and assignment share slotMutex, so two
        // threads connecting at once cannot both find the slot free.
        if (rxConnection.connected()) return;
        // The lambda owns a share of the gate, so an invocation that starts late can still ask it
        // without touching the adapter. Reading callbackGate through this would lose that.
        const std::shared_ptr<zadode::utility::CallGate> gate = callbackGate;
        rxConnection = port->getPacketSignalRx().connect(
            [this, gate](std::shared_ptr<zadode::connector::AbstractPacket> packet) {
                // The pass lives until the lambda returns, so bringToRest also waits for the whole
                // of onRxPacket.
                zadode::utility::CallGate::Pass pass(*gate);
                if (!pass) return;  // the adapter is being torn down
                onRxPacket(packet);
            });
    } catch (const Poco::Exception& e) {
        SLEEP_LOG(Poco::Message::PRIO_ERROR,
                  createLogMessageString("void DeviceSleepModeControllerJniAdapter::connectPacketSignalRx()",
                                         e.displayText()));
    }
}

void DeviceSleepModeControllerJniAdapter::disconnectPacketSignalRx() {
    try {
        // The exception is caught below, so bringToRest on an adapter without a port logs an error
        // here and carries on.
        if (!port) throw Poco::NullPointerException(NoSerialPort);
        std::lock_guard<std::mutex> guard(slotMutex);
        if (rxConnection.connected()) rxConnection.disconnect();
    } catch (const Poco::Exception& e) {
        SLEEP_LOG(Poco::Message::PRIO_ERROR,
                  createLogMessageString("void DeviceSleepModeControllerJniAdapter::disconnectPacketSignalRx()",
                                         e.displayText()));
    }
}

void DeviceSleepModeControllerJniAdapter::disconnectPacketSignalRxIfIdle() {
    try {
        if (!port) throw Poco::NullPointerException(NoSerialPort);
        // Decided under the slot mutex: a localisation mode switched on meanwhile has either set
        // its flag before this look (the slot stays) or connects after it (the slot comes back).
        std::lock_guard<std::mutex> guard(slotMutex);
        // The count is atomic so that devicesLock need not be taken inside slotMutex, which is a
        // leaf. With two registered devices and localisation off, removing one leaves 1 and the
        // slot stays; removing the other gives 0 and it goes.
        if (registeredDevices.load() == 0 && !localisationModeActive.load() && rxConnection.connected())
            rxConnection.disconnect();
    } catch (const Poco::Exception& e) {
        SLEEP_LOG(Poco::Message::PRIO_ERROR,
                  createLogMessageString("void DeviceSleepModeControllerJniAdapter::disconnectPacketSignalRx()",
                                         e.displayText()));
    }
}

// The answer is a snapshot and may be outdated once the lock is released.
bool DeviceSleepModeControllerJniAdapter::isPacketSignalRxConnected() const {
    std::lock_guard<std::mutex> guard(slotMutex);
    return rxConnection.connected();
}

// The Java exception only becomes pending: C++ execution continues after this call, so the caller
// must return to Java by itself. Without a helper or an env nothing is thrown and Java sees no
// exception, just two log entries, first the message and then the reason it could not be thrown.
void DeviceSleepModeControllerJniAdapter::ThrowJavaException(JNIEnv* env, std::string prettyFunction,
                                                             std::string message, int errorCode,
                                                             const char* javaClassName) {
    const std::string text = createExceptionMessageStringWithErrorCode(prettyFunction, message, errorCode);
    // One Java exception per call: one that is pending already stands.
    if (jniHelper && env) {
        if (!env->ExceptionCheck()) jniHelper->ThrowExceptionByName(env, javaClassName, text.c_str());
        return;
    }
    SLEEP_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
    SLEEP_LOG(Poco::Message::PRIO_ERROR,
              createLogMessageString("virtual void DeviceSleepModeControllerJniAdapter::ThrowJavaException(JNIEnv*, "
                                     "std::string, std::string, int, const char*)",
                                     NoJniHelper));
}

// Reads the atomic flag without heartBeatMutex, so it does not wait for a start or stop.
jboolean DeviceSleepModeControllerJniAdapter::isHeartBeatEnabled(JNIEnv*) {
    return heartBeatEnabled.load() ? JNI_TRUE : JNI_FALSE;
}

void DeviceSleepModeControllerJniAdapter::requireJniHelper() const {
    if (!jniHelper) throw Poco::NullPointerException(NoJniHelper);
}

// Works only between createHelperInstances and destroyHelperInstances; outside that span it raises
// a Poco::NullPointerException instead of dereferencing null.
jlong DeviceSleepModeControllerJniAdapter::toJavaSerialNumber(const VectorSerialNumber& serialNumber) {
    requireJniHelper();
    return jniHelper->ConvertSerialNumberFromVector(serialNumber);
}
