/*
 * Connects one serial KNX port with a Java proxy object in both directions. Calls from Java mostly
 * do their work on the port inside runGuarded, which turns POCO failures into Java exceptions;
 * open maps its failures itself. The other way, the port's signals run gated callbacks that call
 * the proxy's methods or count packets for the traffic monitor. createHelperInstances must run
 * before callbacks can reach Java, and destroyHelperInstances before the delete, because the
 * destructor has no JNIEnv. Both directions share the port, and closed gates tell them that the
 * adapter is being torn down.
 */
#include "vostrel/FT12SerialPortJniAdapter.h"

#include "vostrel/AdapterOperation.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/NativeFrame.h"
#include "vostrel/RadioTrafficMonitoring.h"

#include "zadode/access/LinkLayerManagement.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/KitLog.h"

#include <Poco/Exception.h>

#include <functional>
#include <vector>

namespace {

const char* const kLogger = "vostrel.FT12SerialPortJniAdapter";
const char* const kFailure = "com/mobek/dravolix/dravolixbox/transformation/StackAdapterServiceFailedException";
const char* const kIllegalArgument = "java/lang/IllegalArgumentException";
const char* const kNoPort = "Keine gültige FT12SerialPort-Instanz vorhanden.";
const char* const kNoJniHelper = "Keine gültige JniHelperFunctions-Instanz vorhanden.";

// How long `send` waits for the telegram's L_Data.con in its own queue.
const unsigned int kSendConfirmWaitMs = 3000;
// L_Data.con time-out of the port once the line is open.
const unsigned int kLDataConfirmTimeoutMs = 800;

// The JNI signature ([BJ)V means a byte array and a long in, nothing out. It must match both the
// Java method and the arguments onPacketCallback passes, as the VM does not check the latter.
const vostrel::CallbackTexts kOnRxPacketTexts{
    kLogger, "SerialPortProxy", "onRxPacket", "([BJ)V",
    "void FT12SerialPortJniAdapter::onRxPacket(std::tr1::shared_ptr<zadode::connector::AbstractPacket>)",
    "onRxPacket"};
const vostrel::CallbackTexts kOnTxPacketTexts{
    kLogger, "SerialPortProxy", "onTxPacket", "([BJ)V",
    "void FT12SerialPortJniAdapter::onTxPacket(std::tr1::shared_ptr<zadode::connector::AbstractPacket>)",
    "onTxPacket"};
// (J)V: the event arrives as a Java long, so an unsigned 32-bit value fits without turning
// negative.
const vostrel::CallbackTexts kOnEventTexts{kLogger, "SerialPortProxy", "onEvent", "(J)V",
                                           "void FT12SerialPortJniAdapter::onEvent(long unsigned int)", "onEvent"};
const vostrel::CallbackTexts kOnRadioTrafficChangedTexts{kLogger,
                                                         "SerialPortProxy",
                                                         "onRadioTrafficChanged",
                                                         "(I)V",
                                                         "void FT12SerialPortJniAdapter::onRadioTrafficChanged(int)",
                                                         "onRadioTrafficChanged"};

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

FT12SerialPortJniAdapter::FT12SerialPortJniAdapter(int logLevel)
    : port(),
      javaVm(nullptr),
      proxyRef(),
      onEventMethodId(nullptr),
      onRxPacketMethodId(nullptr),
      onTxPacketMethodId(nullptr),
      onRadioTrafficChangedMethodId(nullptr),
      jniHelper(nullptr),
      monitor(nullptr),
      callbackGate(std::make_shared<zadode::utility::CallGate>()),
      javaCallGate(std::make_shared<zadode::utility::CallGate>()) {
    setupLogging(logLevel);
    port = CreateFT12SerialPort();
}

// Expects destroyHelperInstances to have run: the monitor and the JNI helper are plain pointers
// that are not deleted here.
FT12SerialPortJniAdapter::~FT12SerialPortJniAdapter() {
    // The share of the port goes first; the line closes with the last share.
    std::shared_ptr<zadode::access::FT12_SerialPort> share;
    // The swap empties the member before the port is released, so code that runs during the
    // release and looks at `port` finds none instead of one half destroyed.
    share.swap(port);
    share.reset();
    eventConnection.disconnect();
    packetTxConnection.disconnect();
    packetRxConnection.disconnect();
    packetConnection.disconnect();
}

std::shared_ptr<zadode::access::FT12_SerialPort> FT12SerialPortJniAdapter::CreateFT12SerialPort() {
    return std::make_shared<zadode::access::FT12_SerialPort>(true);
}

// Makes what the callbacks need and admits them last. A part that exists already is kept, so the
// call can be repeated. Returns false after a null pointer failure, with the helpers released
// again; other exceptions pass to the caller, who must then release what was made.
bool FT12SerialPortJniAdapter::createHelperInstances(JNIEnv* env, jobject proxy) {
    try {
        // Callbacks come on native threads, and a JNIEnv is valid only on its own thread. The
        // JavaVM pointer is what can be kept, and the callbacks start from it.
        if (javaVm.load() == nullptr) {
            JavaVM* vm = nullptr;
            if (env->GetJavaVM(&vm) < 0 || vm == nullptr) {
                throw Poco::NullPointerException("Die JavaVM-Instanz konnte nicht ermittelt werden.", 0);
            }
            javaVm = vm;
        }
        // The argument is a local reference that dies with this native call, so the callbacks need
        // a reference of the adapter's own.
        if (!proxyRef) {
            if (!proxyRef.assign(env, proxy)) {
                throw Poco::NullPointerException("Keine gültige (Java) SerialPortProxy-Instanz vorhanden.", 0);
            }
        }
        if (jniHelper == nullptr) jniHelper = new JniHelperFunctions();
        // Made before the packet signal is connected, because onPacket counts into it. Its level
        // report goes through gated like the signal callbacks, so a tear-down can shut it out too.
        if (monitor == nullptr) {
            monitor = new RadioTrafficMonitoring(gated<int>([this](int level) { onRadioTrafficChanged(level); }), 2);
        }
        connectPacketSignal(env, proxy);
        // Opened last: if an earlier destroyHelperInstances closed the gate, callbacks are let in
        // again once all they use is in place.
        callbackGate->open();
        return true;
    } catch (const Poco::NullPointerException& e) {
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING,
                       createLogMessageString("bool FT12SerialPortJniAdapter::createHelperInstances(JNIEnv*, _jobject*)",
                                              e.displayText()));
        destroyHelperInstances(env);
        return false;
    }
}

// Undoes createHelperInstances in an order where nothing is released while it can still be used.
// It must not run inside a gated callback, because the gate would then wait for the very callback
// it is called from; mayTearDownOnCurrentThread tells.
void FT12SerialPortJniAdapter::destroyHelperInstances(JNIEnv* env) {
    // Callbacks use the members released below: refuse new ones and wait for
    // those running (signals may be on again for another adapter's collector).
    callbackGate->closeAndWait();
    // Before the monitor goes: this subscription feeds its counter.
    disconnectPacketSignal(env);
    if (packetRxConnection.connected()) packetRxConnection.disconnect();
    if (packetTxConnection.connected()) packetTxConnection.disconnect();
    if (eventConnection.connected()) eventConnection.disconnect();

    delete monitor;
    monitor = nullptr;

    // A later createHelperInstances fetches the VM anew. The method IDs belong to the class of the
    // proxy released next, so they must not be used with a later one.
    javaVm = nullptr;
    onEventMethodId = nullptr;
    onRxPacketMethodId = nullptr;
    onTxPacketMethodId = nullptr;
    onRadioTrafficChangedMethodId = nullptr;

    proxyRef.reset(env);

    // Last, because ThrowJavaException needs the helper and the disconnect above may still raise
    // an exception. Destroy comes before the delete, as the destructor gets no JNIEnv.
    if (jniHelper != nullptr) {
        jniHelper->Destroy(env);
        delete jniHelper;
        jniHelper = nullptr;
    }
}

// False where destroying the adapter would make the thread wait for itself: inside a Java callback
// or on the port's signal thread. Without a port only the first test counts.
bool FT12SerialPortJniAdapter::mayTearDownOnCurrentThread() const {
    if (vostrel::JavaCallbackFrame::onNativeCallbackThread()) return false;
    // The signal thread is a plain thread, unmarked outside a callback frame.
    return !(port && port->isSignalThread());
}

// Raises a Java exception or, where that is not possible, logs the text. It returns normally
// either way: the Java exception takes effect when the native method ends, so callers must return
// without further work.
void FT12SerialPortJniAdapter::ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message,
                                                  int errorCode, const char* javaClassName) {
    const std::string text = createExceptionMessageStringWithErrorCode(prettyFunction, message, errorCode);
    if (jniHelper != nullptr) {
        if (env != nullptr && !env->ExceptionCheck()) {
            jniHelper->ThrowExceptionByName(env, javaClassName, text.c_str());
        } else {
            // A Java exception is pending already: it is what Java sees.
            ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
        }
        return;
    }
    // Without the helper Java sees no exception from here, just two log lines: the failure itself
    // and the missing helper.
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                   createLogMessageString(
                       "virtual void FT12SerialPortJniAdapter::ThrowJavaException(JNIEnv*, std::string, std::string, int, "
                       "const char*)",
                       kNoJniHelper));
}

// Turns a missing port into an exception that runGuarded reports to Java, so the operations need
// no null test of their own. The reference stays good while the adapter keeps its share.
zadode::access::FT12_SerialPort& FT12SerialPortJniAdapter::requirePort() const {
    if (!port) throw Poco::NullPointerException(kNoPort, 0);
    return *port;
}

JniHelperFunctions& FT12SerialPortJniAdapter::requireJniHelper() const {
    if (jniHelper == nullptr) throw Poco::NullPointerException(kNoJniHelper, 0);
    return *jniHelper;
}

// The adapter's operations raise their POCO failures as the family's failure
// exception unless their own catch says otherwise.
template <typename R, typename Work>
static R runGuarded(FT12SerialPortJniAdapter& adapter, JNIEnv* env, const char* signature, Work&& work) {
    // A tear-down closes the gate first: the call's local device management
    // requests still queued for the transmit thread are then taken back.
    const std::shared_ptr<zadode::utility::CallGate> gate = adapter.callGate();
    // The scope lasts for this one operation. The predicate keeps its own share of the gate and
    // does not touch the adapter.
    const zadode::access::KnxPort::GiveUpScope tearDown([gate] { return gate->isClosed(); });
    return vostrel::runAdapterOperation<R>(adapter, env, signature, kFailure, std::forward<Work>(work));
}

// ---------------------------------------------------------------------------
// Traffic counting

void FT12SerialPortJniAdapter::connectPacketSignal(JNIEnv* env, jobject) {
    // Subscribes the traffic counter, not Java: createHelperInstances calls this itself, so
    // counting does not depend on what Java has connected.
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::connectPacketSignal(JNIEnv*, _jobject*)", [&] {
        zadode::access::FT12_SerialPort& p = requirePort();
        // The lambda holds a bare `this`, so the gate must be closed and the connection ended
        // before the adapter is deleted; destroyHelperInstances does both.
        packetConnection = p.getPacketSignal().connect(gated<std::shared_ptr<zadode::connector::AbstractPacket>>(
            [this](std::shared_ptr<zadode::connector::AbstractPacket> packet) { onPacket(std::move(packet)); }));
    });
}

void FT12SerialPortJniAdapter::disconnectPacketSignal(JNIEnv* env) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::disconnectPacketSignal(JNIEnv*)", [&] {
        requirePort();
        if (packetConnection.connected()) packetConnection.disconnect();
    });
}

// Counts the packet without looking at it. What the counting throws is reported here, as it would
// otherwise travel into the port code that emits the signal.
void FT12SerialPortJniAdapter::onPacket(std::shared_ptr<zadode::connector::AbstractPacket>) {
    try {
        if (monitor != nullptr) monitor->incrementPacketCounter();
    } catch (const std::bad_alloc& e) {
        printStackTrace("onPacket", std::string(typeid(e).name()) + ", message = " + e.what());
    } catch (const std::ios_base::failure& e) {
        printStackTrace("onPacket", std::string(typeid(e).name()) + ", message = " + e.what());
    } catch (const std::out_of_range& e) {
        printStackTrace("onPacket", std::string(typeid(e).name()) + ", message = " + e.what());
    } catch (const std::exception& e) {
        // Poco exceptions end here too, since they derive from std::exception. The special cases
        // above must stay in front of this one to be reached.
        printStackTrace("onPacket", std::string(typeid(e).name()) + ", message = " + e.what());
    } catch (...) {
        printStackTrace("onPacket", "unexpected exception");
    }
}

void FT12SerialPortJniAdapter::onRadioTrafficChanged(int level) {
    vostrel::JavaCallbackFrame frame(kOnRadioTrafficChangedTexts);
    frame.run([&](vostrel::JavaCallbackFrame& f) {
        // enter comes before callVoid, which has nothing to call until the frame knows the VM, the
        // proxy and the method.
        f.enter(javaVm.load(), proxyRef.get(), onRadioTrafficChangedMethodId);
        f.callVoid(static_cast<jint>(level));
    });
}

// ---------------------------------------------------------------------------
// Callbacks of the subscriptions

void FT12SerialPortJniAdapter::onPacketCallback(std::shared_ptr<zadode::connector::AbstractPacket> packet,
                                                const vostrel::CallbackTexts& texts,
                                                std::atomic<jmethodID>& methodId) {
    // Common path of received and sent packets; texts and method ID must belong to the same Java
    // method. The telegram is checked and copied in C++ first, so a bad packet fails before Java
    // is entered.
    vostrel::JavaCallbackFrame frame(texts);
    frame.run([&](vostrel::JavaCallbackFrame& f) {
        if (!packet) throw Poco::NullPointerException("Das übergebene Datenpaket ist ungültig.", 0);
        // The signal carries the base type, while size, bytes and timestamp are read from a
        // TelegramPacket; another packet type gives null and fails.
        std::shared_ptr<zadode::access::TelegramPacket> telegram =
            std::dynamic_pointer_cast<zadode::access::TelegramPacket>(packet);
        if (!telegram) throw Poco::NullPointerException("Fehler beim Umwandeln des Datenpakets.", 0);
        const unsigned int n = telegram->size();
        // An empty telegram still reaches Java, as an array of length 0. Only the copying is
        // skipped, because data() of an empty vector may be null.
        std::vector<unsigned char> buffer(n);
        if (n > 0) telegram->writeToBuffer(buffer.data(), n);
        // Microseconds since 1970 in UTC, not the milliseconds usual in Java: one second past the
        // epoch is 1000000.
        const jlong timestamp = static_cast<jlong>(telegram->getTimestamp().epochMicroseconds());

        JNIEnv* env = f.enter(javaVm.load(), proxyRef.get(), methodId);
        // Released at the end of the lambda. On an attached native thread no return to Java clears
        // local references, so they would pile up telegram by telegram.
        vostrel::ScopedLocalRef<jbyteArray> array(env, env->NewByteArray(static_cast<jsize>(n)));
        if (!array) {
            throw Poco::NullPointerException(
                "Das Erzeugen der Java-ByteArray Instanz für das Datenpaket ist fehlgeschlagen.", 0);
        }
        // Java bytes are signed: 0xBC arrives as -68, and the receiver has to mask with 0xFF to
        // get 188.
        if (n > 0) env->SetByteArrayRegion(array.get(), 0, static_cast<jsize>(n),
                                           reinterpret_cast<const jbyte*>(buffer.data()));
        f.callVoid(array.get(), timestamp);
    });
}

void FT12SerialPortJniAdapter::onRxPacket(std::shared_ptr<zadode::connector::AbstractPacket> packet) {
    onPacketCallback(std::move(packet), kOnRxPacketTexts, onRxPacketMethodId);
}

void FT12SerialPortJniAdapter::onTxPacket(std::shared_ptr<zadode::connector::AbstractPacket> packet) {
    onPacketCallback(std::move(packet), kOnTxPacketTexts, onTxPacketMethodId);
}

void FT12SerialPortJniAdapter::onEvent(unsigned long event) {
    vostrel::JavaCallbackFrame frame(kOnEventTexts);
    frame.run([&](vostrel::JavaCallbackFrame& f) {
        f.enter(javaVm.load(), proxyRef.get(), onEventMethodId);
        // Cut to 32 bits before it is widened, since unsigned long has 64 bits on some platforms.
        // 0x80000000 arrives as 2147483648, not as a negative number.
        f.callVoid(static_cast<jlong>(static_cast<std::uint32_t>(event)));
    });
}

// ---------------------------------------------------------------------------
// Subscriptions

void FT12SerialPortJniAdapter::connectPacketSignalRx(JNIEnv* env, jobject) {
    // The kept connection is what disconnectPacketSignalRx ends later. With no port requirePort
    // throws before the assignment, so an existing connection stays as it was.
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::connectPacketSignalRx(JNIEnv*, _jobject*)", [&] {
        packetRxConnection = requirePort().getPacketSignalRx().connect(gated<std::shared_ptr<zadode::connector::AbstractPacket>>(
            [this](std::shared_ptr<zadode::connector::AbstractPacket> p) { onRxPacket(std::move(p)); }));
    });
}

// Disconnecting without a subscription is no failure; a missing port is.
void FT12SerialPortJniAdapter::disconnectPacketSignalRx(JNIEnv* env, jobject) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::disconnectPacketSignalRx(JNIEnv*, _jobject*)", [&] {
        requirePort();
        if (packetRxConnection.connected()) packetRxConnection.disconnect();
    });
}

// Has its own signal, connection and Java method, so Java can take sent packets without the
// received ones.
void FT12SerialPortJniAdapter::connectPacketSignalTx(JNIEnv* env, jobject) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::connectPacketSignalTx(JNIEnv*, _jobject*)", [&] {
        packetTxConnection = requirePort().getPacketSignalTx().connect(gated<std::shared_ptr<zadode::connector::AbstractPacket>>(
            [this](std::shared_ptr<zadode::connector::AbstractPacket> p) { onTxPacket(std::move(p)); }));
    });
}

void FT12SerialPortJniAdapter::disconnectPacketSignalTx(JNIEnv* env, jobject) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::disconnectPacketSignalTx(JNIEnv*, _jobject*)", [&] {
        requirePort();
        if (packetTxConnection.connected()) packetTxConnection.disconnect();
    });
}

// The slot gets an event number and no packet, so onEvent needs neither array nor copy.
void FT12SerialPortJniAdapter::connectEventSignal(JNIEnv* env, jobject) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::connectEventSignal(JNIEnv*, _jobject*)", [&] {
        eventConnection = requirePort().getEventSignal().connect(
            gated<unsigned long>([this](unsigned long event) { onEvent(event); }));
    });
}

void FT12SerialPortJniAdapter::disconnectEventSignal(JNIEnv* env, jobject) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::disconnectEventSignal(JNIEnv*, _jobject*)", [&] {
        requirePort();
        if (eventConnection.connected()) eventConnection.disconnect();
    });
}

// ---------------------------------------------------------------------------
// Line

void FT12SerialPortJniAdapter::open(JNIEnv* env, jobject, jstring deviceName) {
    // Does without runGuarded, because its failures go to four different Java classes. The order
    // of the catches counts: the null pointer and time-out types derive from Poco::Exception, so
    // the general one must be last. The port is checked before the name, so a missing port is
    // reported first.
    static const char* const kSignature = "void FT12SerialPortJniAdapter::open(JNIEnv*, _jobject*, _jstring*)";
    vostrel::ScopedUtfChars name(env, deviceName);
    try {
        zadode::access::FT12_SerialPort& p = requirePort();
        if (!name.ok()) {
            // A null name (or characters the VM cannot give) opens nothing.
            ThrowJavaException(env, kSignature, "Der übergebene Gerätename ist ungültig.", 0, kIllegalArgument);
            return;
        }
        p.open(name.str());
        // Reached only when open did not throw, so a failed open leaves the time-out alone.
        p.setLDataConfirmTimeout(kLDataConfirmTimeoutMs);
    } catch (const Poco::NullPointerException& e) {
        ThrowJavaException(env, kSignature, e.displayText(), e.code(), kFailure);
    } catch (const Poco::TimeoutException& e) {
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION, createLogMessageString(kSignature, "TimeoutException"));
        ThrowJavaException(env, kSignature, e.displayText(), e.code(), "java/util/concurrent/TimeoutException");
    } catch (const Poco::Exception& e) {
        // A plain java.lang.Exception: a Java caller that catches just the failure class used by
        // the other methods does not catch this one.
        ThrowJavaException(env, kSignature, e.displayText(), e.code(), "java/lang/Exception");
    }
}

// Ends the line but keeps the port object, so requirePort still succeeds afterwards and isOpen can
// still be asked.
void FT12SerialPortJniAdapter::close(JNIEnv* env, jobject) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::close(JNIEnv*, _jobject*)",
                     [&] { requirePort().close(); });
}

jboolean FT12SerialPortJniAdapter::isOpen(JNIEnv* env, jobject) {
    return runGuarded<jboolean>(*this, env, "jboolean FT12SerialPortJniAdapter::isOpen(JNIEnv*, _jobject*)",
                                [&]() -> jboolean { return requirePort().isOpen() ? JNI_TRUE : JNI_FALSE; });
}

jstring FT12SerialPortJniAdapter::getSerialDeviceName(JNIEnv* env, jobject) {
    return runGuarded<jstring>(*this, env, "_jstring* FT12SerialPortJniAdapter::getSerialDeviceName(JNIEnv*, _jobject*)",
                               [&]() -> jstring {
                                   // The local string keeps the characters alive while
                                   // NewStringUTF reads them. The result is a local reference
                                   // handed to Java, or null with an exception pending if the VM
                                   // has no memory.
                                   const std::string name = requirePort().getSerialDeviceName();
                                   return env->NewStringUTF(name.c_str());
                               });
}

// ---------------------------------------------------------------------------
// Layers and mask version

jint FT12SerialPortJniAdapter::getLayer(JNIEnv* env, jobject) {
    return runGuarded<jint>(*this, env, "jint FT12SerialPortJniAdapter::getLayer(JNIEnv*, _jobject*)",
                            [&]() -> jint { return static_cast<jint>(requirePort().getLayer()); });
}

void FT12SerialPortJniAdapter::setLayer(JNIEnv* env, jobject, jint layer) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::setLayer(JNIEnv*, _jobject*, jint)",
                     [&] { requirePort().setLayer(static_cast<unsigned int>(layer)); });
}

jint FT12SerialPortJniAdapter::getSupportedLayers(JNIEnv* env, jobject) {
    return runGuarded<jint>(*this, env, "jint FT12SerialPortJniAdapter::getSupportedLayers(JNIEnv*, _jobject*)",
                            [&]() -> jint { return static_cast<jint>(requirePort().getSupportedLayers()); });
}

jint FT12SerialPortJniAdapter::getMaskVersion(JNIEnv* env, jobject) {
    return runGuarded<jint>(*this, env, "jint FT12SerialPortJniAdapter::getMaskVersion(JNIEnv*, _jobject*)",
                            [&]() -> jint { return static_cast<jint>(requirePort().getMaskVersion()); });
}

jstring FT12SerialPortJniAdapter::getMaskVersionString(JNIEnv* env, jobject) {
    return runGuarded<jstring>(*this, env,
                               "_jstring* FT12SerialPortJniAdapter::getMaskVersionString(JNIEnv*, _jobject*)",
                               [&]() -> jstring {
                                   const std::string text = requirePort().getMaskVersionString();
                                   return env->NewStringUTF(text.c_str());
                               });
}

// ---------------------------------------------------------------------------
// Addresses

jint FT12SerialPortJniAdapter::getIndividualAddress(JNIEnv* env, jobject) {
    // In the usual KNX coding an individual address packs area, line and device into 16 bits:
    // 1.1.5 is 0x1105, or 4357 as the int Java sees.
    return runGuarded<jint>(*this, env, "jint FT12SerialPortJniAdapter::getIndividualAddress(JNIEnv*, _jobject*)",
                            [&]() -> jint { return static_cast<jint>(requirePort().getIndividualAddress()); });
}

void FT12SerialPortJniAdapter::setIndividualAddress(JNIEnv* env, jobject, jint address) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::setIndividualAddress(JNIEnv*, _jobject*, jint)",
                     [&] { requirePort().setIndividualAddress(static_cast<unsigned int>(address)); });
}

jlong FT12SerialPortJniAdapter::getSerialNumber(JNIEnv* env, jobject) {
    return runGuarded<jlong>(*this, env, "jlong FT12SerialPortJniAdapter::getSerialNumber(JNIEnv*, _jobject*)",
                             [&]() -> jlong {
                                 zadode::access::FT12_SerialPort& p = requirePort();
                                 // Fetched before the port is asked, so a missing helper fails
                                 // without a query.
                                 JniHelperFunctions& helper = requireJniHelper();
                                 const std::vector<unsigned char> bytes = p.getSerialNumber();
                                 return helper.ConvertSerialNumberFromVector(bytes);
                             });
}

void FT12SerialPortJniAdapter::setSerialNumber(JNIEnv* env, jobject, jlong serialNumber) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::setSerialNumber(JNIEnv*, _jobject*, jlong)", [&] {
        zadode::access::FT12_SerialPort& p = requirePort();
        JniHelperFunctions& helper = requireJniHelper();
        p.setSerialNumber(helper.ConvertSerialNumberToVector(serialNumber));
    });
}

jlong FT12SerialPortJniAdapter::getRfDomainAddress(JNIEnv* env, jobject) {
    return runGuarded<jlong>(*this, env, "jlong FT12SerialPortJniAdapter::getRfDomainAddress(JNIEnv*, _jobject*)",
                             [&]() -> jlong {
                                 zadode::access::FT12_SerialPort& p = requirePort();
                                 JniHelperFunctions& helper = requireJniHelper();
                                 const std::vector<unsigned char> bytes = p.getRfDomainAddress();
                                 // The serial-number converter serves here too: both values are
                                 // six bytes long in KNX RF, which a long holds with two bytes to
                                 // spare. setRfDomainAddress uses its counterpart, so the two must
                                 // change together.
                                 return helper.ConvertSerialNumberFromVector(bytes);
                             });
}

void FT12SerialPortJniAdapter::setRfDomainAddress(JNIEnv* env, jobject, jlong domainAddress) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::setRfDomainAddress(JNIEnv*, _jobject*, jlong)", [&] {
        zadode::access::FT12_SerialPort& p = requirePort();
        JniHelperFunctions& helper = requireJniHelper();
        p.setRfDomainAddress(helper.ConvertSerialNumberToVector(domainAddress));
    });
}

// ---------------------------------------------------------------------------
// Raw telegrams

void FT12SerialPortJniAdapter::send(JNIEnv* env, jobject, jbyteArray data) {
    static const char* const kSignature = "void FT12SerialPortJniAdapter::send(JNIEnv*, _jobject*, _jbyteArray*)";
    // Null is tested before GetArrayLength, which must not be given a null array, and the length
    // before the elements are fetched. A refusal raises the Java exception and returns from the
    // lambda, so nothing is sent.
    runGuarded<void>(*this, env, kSignature, [&] {
        zadode::access::FT12_SerialPort& p = requirePort();
        if (data == nullptr) {
            ThrowJavaException(env, kSignature, "Das übergebene Datenpaket ist ungültig.", 0, kIllegalArgument);
            return;
        }
        if (env->GetArrayLength(data) == 0) {
            ThrowJavaException(env, kSignature, "Das übergebene Datenpaket ist ungültig (Datenlänge = 0).", 0,
                               kIllegalArgument);
            return;
        }
        std::vector<unsigned char> bytes;
        {
            // The block ends the access to the Java array before the wait for the confirmation,
            // which can last seconds; the VM may have to hold the array in place until then.
            vostrel::ScopedByteArrayElements elements(env, data);
            if (!elements.ok()) {
                ThrowJavaException(env, kSignature, "Das übergebene Datenpaket ist ungültig.", 0, kIllegalArgument);
                return;
            }
            bytes.assign(elements.data(), elements.data() + elements.size());
        }
        auto packet = std::make_shared<zadode::access::TelegramPacket>();
        packet->setBuffer(bytes);

        // Only an L_Data.req is confirmed; other bytes have nothing to wait for.
        // The confirmation must be the one of this telegram, and positive.
        // With the transmit thread the wait counts from the transmission; a
        // telegram still queued when the adapter is torn down or the line
        // closes is taken back unsent and fails as unconfirmed, so neither
        // waits out the thread's pause.
        const std::shared_ptr<zadode::utility::CallGate> gate = javaCallGate;
        // This wait of 3000 ms is longer than the 800 ms that open sets on the port. A failed wait
        // comes out as an exception, which runGuarded turns into the failure class.
        zadode::access::LinkLayerManagement::send_L_Data_Confirmed(
            p, packet, kSendConfirmWaitMs, [gate, &p] { return gate->isClosed() || !p.isOpen(); });
    });
}

// ---------------------------------------------------------------------------
// Transmit thread and signal switch

void FT12SerialPortJniAdapter::startTxThread(JNIEnv* env, jobject, jlong pause) {
    static const char* const kSignature = "void FT12SerialPortJniAdapter::startTxThread(JNIEnv*, _jobject*, jlong)";
    runGuarded<void>(*this, env, kSignature, [&] {
        zadode::access::FT12_SerialPort& p = requirePort();
        // Only the low 32 bits count, as a signed number of milliseconds.
        const std::int32_t milliseconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(pause & 0xFFFFFFFF));
        // 4294967296 has low bits 0 and passes as a pause of 0; 2147483648 becomes -2147483648 and
        // is refused, as is -1.
        if (milliseconds < 0) {
            ThrowJavaException(env, kSignature,
                               "Die übergebene Pause ist ungültig (pause = " + std::to_string(milliseconds) + ").", 0,
                               kIllegalArgument);
            return;
        }
        p.startTxThread(milliseconds);
    });
}

void FT12SerialPortJniAdapter::stopTxThread(JNIEnv* env, jobject) {
    runGuarded<void>(*this, env, "void FT12SerialPortJniAdapter::stopTxThread(JNIEnv*, _jobject*)",
                     [&] { requirePort().stopTxThread(); });
}

void FT12SerialPortJniAdapter::enableSignals(JNIEnv* env, jobject, jboolean enable) {
    static const char* const kSignature = "void FT12SerialPortJniAdapter::enableSignals(JNIEnv*, _jobject*, jboolean)";
    runGuarded<void>(*this, env, kSignature, [&] {
        zadode::access::FT12_SerialPort& p = requirePort();
        // A jboolean is a byte; any value other than 0 counts as on.
        const bool on = enable != 0;
        // Switching off waits for the signal thread's pass. The kit does not
        // wait on the signal thread itself; on another thread of the library
        // (a traffic-level report) the wait could meet a signal-thread
        // callback that waits for that very thread, so it is refused there.
        if (!on && vostrel::JavaCallbackFrame::onNativeCallbackThread() && !p.isSignalThread()) {
            // When switching off, an ordinary thread waits, a callback on the signal thread goes
            // through without waiting, and a callback on another library thread ends here. Java
            // gets the family's failure class. Switching on is not affected.
            throw Poco::IllegalStateException(
                "Die Signale können nicht aus diesem Callback-Thread heraus abgeschaltet werden.");
        }
        p.enableSignals(on);
    });
}
