// The exported native methods of the Java SerialPortProxy. Each is a thin
// shell: handle check, one call of its adapter operation, the shared catch
// ladder and the failure value (vostrel/NativeFrame.h).

#include "vostrel/FT12SerialPortJniAdapter.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniScoped.h"
#include "vostrel/NativeFrame.h"
#include "vostrel/ProxyFrame.h"
#include "vostrel/ThrowableText.h"

#include "zadode/connector/KitLog.h"

#include <Poco/Exception.h>

#include <jni.h>

#include <memory>

// Builds the exported name the Java VM derives from package, class and method: SPP(open) gives
// Java_..._SerialPortProxy_open. A renamed Java package, class or method must be followed here and
// in SPP_TEXT, or the VM finds no native and throws UnsatisfiedLinkError at the call.
#define SPP(method) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_SerialPortProxy_##method
#define SPP_TEXT "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_SerialPortProxy_"

namespace {

// Positional initialisers, so their order must follow the members of JniFamily. The class name has
// slashes, the form JNI's FindClass takes, not the dotted Java form.
const vostrel::JniFamily kFamily{
    "FT12SerialPortJniAdapter", "vostrel.FT12SerialPortDispatcher",
    "com/mobek/dravolix/dravolixbox/transformation/StackAdapterServiceFailedException"};

const char* const kInstantiation = "java/lang/InstantiationException";
// Java field of type long that holds the adapter's address. createInstance finds it by this text
// at run time, so the spelling must match the Java class exactly.
const char* const kHandleField = "referenceNativeInstanceSerielPort";
// Every native but createInstance admits its call through the adapter's gate,
// so destroyInstance never frees the adapter or its port under a running call.
const vostrel::ProxyFamily kProxyFamily{kFamily, kHandleField};

using Adapter = FT12SerialPortJniAdapter;

// Frees an adapter made by createInstance unless it has been published.
struct AdapterGuard {
    JNIEnv* env;
    Adapter* adapter;
    // Tells the destructor to release the helpers too. It must be false once they have been
    // released, or they would be released twice.
    bool helpersMade = false;
    ~AdapterGuard() {
        if (adapter == nullptr) return;
        // Helpers first: the adapter's destructor has no JNIEnv and does not delete the monitor or
        // the JNI helper, so a bare delete would leak them.
        if (helpersMade) adapter->destroyHelperInstances(env);
        delete adapter;
    }
};

}  // namespace

extern "C" {

// Makes the adapter, lets it build its helpers around the proxy object and then writes its address
// into the proxy's handle field. Until that write the guard owns the adapter, so a failure before
// it leaves nothing behind.
JNIEXPORT void JNICALL SPP(createInstance)(JNIEnv* env, jobject thiz, jint logLevel) {
    static const char* const kSignature = "void " SPP_TEXT "createInstance(JNIEnv*, _jobject*, jint)";
    // Null pointer failures are caught inside and become InstantiationException; other exceptions
    // leave the lambda for the shared ladder. The guard lives inside the inner try, so it has
    // cleaned up before the catch block throws into Java.
    vostrel::runExportLadder<void>(env, kFamily, kSignature, SPP_TEXT "createInstance", [&] {
        try {
            AdapterGuard guard{env, new Adapter(logLevel)};
            // Set before the call, not after it: createHelperInstances cleans up by itself only
            // for Poco::NullPointerException. After another exception some helpers may exist, and
            // the guard releases them.
            guard.helpersMade = true;
            if (!guard.adapter->createHelperInstances(env, thiz)) {
                guard.helpersMade = false;  // released by the failed attempt
                throw Poco::NullPointerException("Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.", 0);
            }
            jfieldID field = nullptr;
            {
                // The class reference may go at the end of this block, because a field ID stays
                // valid as long as the class is loaded. J is the JNI code for long.
                vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(thiz));
                if (cls) field = env->GetFieldID(cls.get(), kHandleField, "J");
            }
            if (env->ExceptionCheck() || field == nullptr) {
                // The reference is taken before the exception is cleared, as it cannot be had
                // afterwards. Clearing must come before the text is read, since few JNI calls are
                // allowed while an exception is pending.
                vostrel::ScopedLocalRef<jthrowable> exception(env, env->ExceptionOccurred());
                env->ExceptionDescribe();
                env->ExceptionClear();
                // Done here and not left to the guard, which would run after ThrowNew with a new
                // Java exception pending. The flag and the null pointer below keep the guard from
                // repeating the work.
                guard.adapter->destroyHelperInstances(env);
                guard.helpersMade = false;
                delete guard.adapter;
                guard.adapter = nullptr;
                std::string message = kSignature;
                const std::string text = vostrel::throwableText(env, exception.get());
                if (!text.empty()) message += ": " + text;
                vostrel::ScopedLocalRef<jclass> cls(env, env->FindClass(kInstantiation));
                if (cls) {
                    env->ThrowNew(cls.get(), message.c_str());
                } else {
                    // FindClass failed and left its own exception pending. It is cleared, so on
                    // this path Java sees no exception, and the handle field keeps its old value.
                    env->ExceptionClear();
                    ZADODE_KIT_LOG(kFamily.dispatcherLogger, Poco::Message::PRIO_ERROR, message);
                }
                return;
            }
            if (env->GetLongField(thiz, field) != 0) {
                // The earlier adapter stays alive; Java owns that decision.
                ZADODE_KIT_LOG(kFamily.dispatcherLogger, Poco::Message::PRIO_WARNING,
                               std::string(kSignature) +
                                   ": Die vorhandene Referenz auf den FT12SerialPortJniAdapter wird überschrieben.");
            }
            // The last step, so Java does not get the address of a half-made adapter. Going
            // through intptr_t keeps the widening to 64 bits defined on 32-bit platforms too.
            env->SetLongField(thiz, field, static_cast<jlong>(reinterpret_cast<std::intptr_t>(guard.adapter)));
            guard.adapter = nullptr;  // published: Java owns it now
        } catch (const Poco::NullPointerException& e) {
            // displayText puts Poco's exception name in front, so Java reads "Null pointer: " and
            // then the German text. The free function is used because no adapter is left to throw
            // through.
            ThrowJavaException(env, kFamily.dispatcherLogger, kSignature, e.displayText(), kInstantiation);
        }
    });
}

// Switching the signals off is handed in as a lambda because it has to run while the adapter, its
// port and its helpers still exist.
JNIEXPORT void JNICALL SPP(destroyInstance)(JNIEnv* env, jobject thiz, jlong handle) {
    // Refused on a callback thread (the tear-down joins the monitor's thread
    // and waits for the callbacks); otherwise the handle field goes to 0, the
    // calls running on other threads are waited for, signals are switched
    // off, the helpers released and the adapter freed. The closed gate takes
    // back the calls' local device management requests still queued for the
    // transmit thread, so its pause does not hold the tear-down.
    vostrel::destroyProxyInstance<Adapter>(env, thiz, handle, kProxyFamily,
                                           "void " SPP_TEXT "destroyInstance(JNIEnv*, _jobject*, jlong)",
                                           SPP_TEXT "destroyInstance",
                                           [&](Adapter& a) { a.enableSignals(env, thiz, JNI_FALSE); });
}

// Pattern of the natives below: the template arguments give the adapter type and the result, the
// lambda receives the adapter behind `handle`, and the two texts name the call in reports. The
// texts are written by hand, so a changed parameter list has to be changed there as well.
JNIEXPORT void JNICALL SPP(setLogLevel)(JNIEnv* env, jobject thiz, jlong handle, jint level) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "setLogLevel(JNIEnv*, _jobject*, jlong, jint)",
                                        SPP_TEXT "setLogLevel", [&](Adapter& a) { a.setLogLevel(env, thiz, level); });
}

// A null device name is answered with IllegalArgumentException, a time-out with the Java
// TimeoutException; the adapter's open has its own mapping for these.
JNIEXPORT void JNICALL SPP(open)(JNIEnv* env, jobject thiz, jlong handle, jstring device) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "open(JNIEnv*, _jobject*, jlong, _jstring*)", SPP_TEXT "open",
                                        [&](Adapter& a) { a.open(env, thiz, device); });
}

// May come while send waits on another thread: a telegram still queued for the transmit thread is
// then given up, because send watches whether the line is open.
JNIEXPORT void JNICALL SPP(close)(JNIEnv* env, jobject thiz, jlong handle) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily, "void " SPP_TEXT "close(JNIEnv*, _jobject*, jlong)",
                                        SPP_TEXT "close", [&](Adapter& a) { a.close(env, thiz); });
}

JNIEXPORT jboolean JNICALL SPP(isOpen)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jboolean>(env, handle, kProxyFamily,
                                                   "jboolean " SPP_TEXT "isOpen(JNIEnv*, _jobject*, jlong)",
                                                   SPP_TEXT "isOpen", [&](Adapter& a) { return a.isOpen(env, thiz); });
}

JNIEXPORT jstring JNICALL SPP(getSerialDeviceName)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jstring>(
        env, handle, kProxyFamily, "_jstring* " SPP_TEXT "getSerialDeviceName(JNIEnv*, _jobject*, jlong)",
        SPP_TEXT "getSerialDeviceName", [&](Adapter& a) { return a.getSerialDeviceName(env, thiz); });
}

JNIEXPORT jint JNICALL SPP(getLayer)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jint>(env, handle, kProxyFamily,
                                               "jint " SPP_TEXT "getLayer(JNIEnv*, _jobject*, jlong)",
                                               SPP_TEXT "getLayer", [&](Adapter& a) { return a.getLayer(env, thiz); });
}

// The value goes through as it is; neither this shell nor the adapter compares it with
// getSupportedLayers.
JNIEXPORT void JNICALL SPP(setLayer)(JNIEnv* env, jobject thiz, jlong handle, jint layer) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "setLayer(JNIEnv*, _jobject*, jlong, jint)",
                                        SPP_TEXT "setLayer", [&](Adapter& a) { a.setLayer(env, thiz, layer); });
}

JNIEXPORT jint JNICALL SPP(getSupportedLayers)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jint>(
        env, handle, kProxyFamily, "jint " SPP_TEXT "getSupportedLayers(JNIEnv*, _jobject*, jlong)",
        SPP_TEXT "getSupportedLayers", [&](Adapter& a) { return a.getSupportedLayers(env, thiz); });
}

JNIEXPORT jint JNICALL SPP(getMaskVersion)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jint>(env, handle, kProxyFamily,
                                               "jint " SPP_TEXT "getMaskVersion(JNIEnv*, _jobject*, jlong)",
                                               SPP_TEXT "getMaskVersion",
                                               [&](Adapter& a) { return a.getMaskVersion(env, thiz); });
}

JNIEXPORT jstring JNICALL SPP(getMaskVersionString)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jstring>(
        env, handle, kProxyFamily, "_jstring* " SPP_TEXT "getMaskVersionString(JNIEnv*, _jobject*, jlong)",
        SPP_TEXT "getMaskVersionString", [&](Adapter& a) { return a.getMaskVersionString(env, thiz); });
}

JNIEXPORT jint JNICALL SPP(getIndividualAddress)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jint>(
        env, handle, kProxyFamily, "jint " SPP_TEXT "getIndividualAddress(JNIEnv*, _jobject*, jlong)",
        SPP_TEXT "getIndividualAddress", [&](Adapter& a) { return a.getIndividualAddress(env, thiz); });
}

// The adapter casts the int to unsigned without a range check: -1 would reach the port as
// 4294967295.
JNIEXPORT void JNICALL SPP(setIndividualAddress)(JNIEnv* env, jobject thiz, jlong handle, jint address) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "setIndividualAddress(JNIEnv*, _jobject*, jlong, jint)",
                                        SPP_TEXT "setIndividualAddress",
                                        [&](Adapter& a) { a.setIndividualAddress(env, thiz, address); });
}

// The bytes travel packed in one long. JniHelperFunctions packs here and unpacks in
// setSerialNumber, so both directions must keep the same byte order.
JNIEXPORT jlong JNICALL SPP(getSerialNumber)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jlong>(env, handle, kProxyFamily,
                                                "jlong " SPP_TEXT "getSerialNumber(JNIEnv*, _jobject*, jlong)",
                                                SPP_TEXT "getSerialNumber",
                                                [&](Adapter& a) { return a.getSerialNumber(env, thiz); });
}

JNIEXPORT void JNICALL SPP(setSerialNumber)(JNIEnv* env, jobject thiz, jlong handle, jlong serialNumber) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "setSerialNumber(JNIEnv*, _jobject*, jlong, jlong)",
                                        SPP_TEXT "setSerialNumber",
                                        [&](Adapter& a) { a.setSerialNumber(env, thiz, serialNumber); });
}

JNIEXPORT jlong JNICALL SPP(getRfDomainAddress)(JNIEnv* env, jobject thiz, jlong handle) {
    return vostrel::callProxy<Adapter, jlong>(env, handle, kProxyFamily,
                                                "jlong " SPP_TEXT "getRfDomainAddress(JNIEnv*, _jobject*, jlong)",
                                                SPP_TEXT "getRfDomainAddress",
                                                [&](Adapter& a) { return a.getRfDomainAddress(env, thiz); });
}

JNIEXPORT void JNICALL SPP(setRfDomainAddress)(JNIEnv* env, jobject thiz, jlong handle, jlong domainAddress) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "setRfDomainAddress(JNIEnv*, _jobject*, jlong, jlong)",
                                        SPP_TEXT "setRfDomainAddress",
                                        [&](Adapter& a) { a.setRfDomainAddress(env, thiz, domainAddress); });
}

// Can block the Java thread: the adapter waits up to 3000 ms for the confirmation of an
// L_Data.req. Null and empty arrays are refused before anything is sent.
JNIEXPORT void JNICALL SPP(send)(JNIEnv* env, jobject thiz, jlong handle, jbyteArray data) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "send(JNIEnv*, _jobject*, jlong, _jbyteArray*)",
                                        SPP_TEXT "send", [&](Adapter& a) { a.send(env, thiz, data); });
}

// The adapter keeps the low 32 bits of the pause and refuses a negative result, so 4294967296
// counts as 0.
JNIEXPORT void JNICALL SPP(startTxThread)(JNIEnv* env, jobject thiz, jlong handle, jlong pause) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "startTxThread(JNIEnv*, _jobject*, jlong, jlong)",
                                        SPP_TEXT "startTxThread", [&](Adapter& a) { a.startTxThread(env, thiz, pause); });
}

JNIEXPORT void JNICALL SPP(stopTxThread)(JNIEnv* env, jobject thiz, jlong handle) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "stopTxThread(JNIEnv*, _jobject*, jlong)",
                                        SPP_TEXT "stopTxThread", [&](Adapter& a) { a.stopTxThread(env, thiz); });
}

// Switching off can fail: on a callback thread of the library other than the signal thread the
// adapter refuses it, since the wait could lock up.
JNIEXPORT void JNICALL SPP(enableSignals)(JNIEnv* env, jobject thiz, jlong handle, jboolean enable) {
    vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,
                                        "void " SPP_TEXT "enableSignals(JNIEnv*, _jobject*, jlong, jboolean)",
                                        SPP_TEXT "enableSignals", [&](Adapter& a) { a.enableSignals(env, thiz, enable); });
}

// One name serves as exported symbol, as report text through #method and as the adapter method
// called. The Java native and the adapter method must therefore be named alike, and the adapter
// method takes just env and thiz.
#define VOSTREL_SPP_SUBSCRIPTION(method)                                                                       \
    JNIEXPORT void JNICALL SPP(method)(JNIEnv * env, jobject thiz, jlong handle) {                             \
        vostrel::callProxy<Adapter, void>(env, handle, kProxyFamily,                                              \
                                            "void " SPP_TEXT #method "(JNIEnv*, _jobject*, jlong)",            \
                                            SPP_TEXT #method, [&](Adapter& a) { a.method(env, thiz); });        \
    }

// No semicolons, as each use expands to a whole function definition. A native with further
// parameters does not fit the macro.
VOSTREL_SPP_SUBSCRIPTION(connectPacketSignalRx)
VOSTREL_SPP_SUBSCRIPTION(disconnectPacketSignalRx)
VOSTREL_SPP_SUBSCRIPTION(connectPacketSignalTx)
VOSTREL_SPP_SUBSCRIPTION(disconnectPacketSignalTx)
VOSTREL_SPP_SUBSCRIPTION(connectEventSignal)
VOSTREL_SPP_SUBSCRIPTION(disconnectEventSignal)

}  // extern "C"
