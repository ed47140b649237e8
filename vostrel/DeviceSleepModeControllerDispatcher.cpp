// The native methods of DeviceSleepModeControllerProxy. Each is a thin shell: handle checks,
// admission through the adapter's call gate, one adapter operation inside the catch ladder,
// the failure value.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>

#include <Poco/Exception.h>

#include "vostrel/DeviceSleepModeControllerJniAdapter.h"
#include "vostrel/JavaCallback.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniScoped.h"
#include "vostrel/NativeFrame.h"
#include "vostrel/ProxyCreation.h"

#define DSMC_EXPORT(name) \
    Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceSleepModeControllerProxy_##name
#define DSMC_PLACE "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceSleepModeControllerProxy_"

namespace {
const char* const DispatcherLogger = "vostrel.DeviceSleepModeControllerDispatcher";
const char* const FailedException =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceSleepModeControllerFailedException";
const char* const InstantiationException = "java/lang/InstantiationException";
const char* const NoAdapter = "Keine gültige DeviceSleepModeControllerJniAdapter-Instanz vorhanden.";
const char* const referenceFieldNameAtJavaClass = "refDeviceSleepModeControllerJniAdapter";
// Raised for a call that would wait for the very callback it is made from.
const char* const RefusedInsideCallback =
    "Illegal state: Aufruf aus einem Callback des DeviceSleepModeControllerJniAdapter ist nicht erlaubt.";
const vostrel::JniFamily Family = {"DeviceSleepModeControllerJniAdapter", DispatcherLogger, FailedException};

typedef DeviceSleepModeControllerJniAdapter Adapter;

// Handle checks, then the operation while the call holds a pass of the adapter's native gate.
// A closed gate (the adapter is being torn down) counts as no adapter.
template <typename R, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept {
    return vostrel::runExportLadder<R>(env, Family, signature, place, [&]() -> R {
        Adapter* adapter = vostrel::adapterFromHandle<Adapter>(env, handle, Family, signature);
        if (!adapter) return vostrel::FailureValue<R>::get();
        const std::shared_ptr<zadode::utility::CallGate> gate = adapter->nativeCallGate();
        zadode::utility::CallGate::Pass pass(*gate);
        if (!pass) {
            ThrowJavaException(env, DispatcherLogger, signature, NoAdapter, FailedException);
            return vostrel::FailureValue<R>::get();
        }
        return op(*adapter);
    });
}

void refuse(JNIEnv* env, const char* signature) {
    ThrowJavaException(env, DispatcherLogger, signature, RefusedInsideCallback, FailedException);
}

void setHandleField(JNIEnv* env, jobject proxy, jlong value) {
    vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
    jfieldID field = cls ? env->GetFieldID(cls.get(), referenceFieldNameAtJavaClass, "J") : nullptr;
    if (field) env->SetLongField(proxy, field, value);
}

// An adapter under construction: freed with its helpers unless it was handed to Java.
class AdapterUnderConstruction {
public:
    explicit AdapterUnderConstruction(JNIEnv* env_) : env(env_), adapter(nullptr) {}
    ~AdapterUnderConstruction() { discard(); }
    void discard() {
        if (adapter) {
            adapter->destroyHelperInstances(env);
            delete adapter;
            adapter = nullptr;
        }
    }
    JNIEnv* env;
    Adapter* adapter;
};
}  // namespace

extern "C" {

JNIEXPORT void JNICALL DSMC_EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle) {
    static const char* const sig = "void " DSMC_PLACE "createInstance(JNIEnv*, _jobject*, jlong)";
    vostrel::runExportLadder<void>(env, Family, sig, DSMC_PLACE "createInstance", [&]() {
        AdapterUnderConstruction built(env);
        try {
            const std::shared_ptr<zadode::access::FT12_SerialPort> port = vostrel::sharedSerialPort(serialPortHandle);
            built.adapter = new Adapter(port);
            if (!built.adapter->createHelperInstances(env, proxy)) throw Poco::NullPointerException(NoAdapter);
        } catch (const Poco::NullPointerException& e) {
            built.discard();
            ThrowJavaException(env, DispatcherLogger, sig, e.displayText(), InstantiationException);
            return;
        }
        vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
        jfieldID field = cls ? env->GetFieldID(cls.get(), referenceFieldNameAtJavaClass, "J") : nullptr;
        if (!field || env->ExceptionCheck()) {
            vostrel::ScopedLocalRef<jthrowable> pending(env, vostrel::takePendingException(env));
            built.discard();
            vostrel::raiseInstantiationException(env, DispatcherLogger, sig, pending.get());
            return;
        }
        vostrel::storeAdapterHandle(env, proxy, field,
                                    static_cast<jlong>(reinterpret_cast<std::intptr_t>(built.adapter)), Family, sig);
        built.adapter = nullptr;
    });
}

JNIEXPORT void JNICALL DSMC_EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle) {
    static const char* const sig = "void " DSMC_PLACE "destroyInstance(JNIEnv*, _jobject*, jlong)";
    vostrel::runExportLadder<void>(env, Family, sig, DSMC_PLACE "destroyInstance", [&]() {
        Adapter* adapter = vostrel::adapterFromHandle<Adapter>(env, handle, Family, sig);
        if (!adapter) return;
        // From inside one of its callbacks (or any library thread) the tear-down would wait for
        // itself: refused, the adapter stays as it is.
        if (adapter->insideOwnCallback() || vostrel::JavaCallbackFrame::onNativeCallbackThread()) {
            refuse(env, sig);
            return;
        }
        setHandleField(env, proxy, 0);
        // No native of another thread is inside the adapter from here on.
        adapter->nativeCallGate()->closeAndWait();
        // Receive slot and heart beat at rest before the Java references go; no adapter lock held.
        adapter->bringToRest();
        adapter->destroyHelperInstances(env);
        delete adapter;
    });
}

JNIEXPORT void JNICALL DSMC_EXPORT(startHeartBeat)(JNIEnv* env, jobject, jlong handle, jshort interval) {
    static const char* const sig = "void " DSMC_PLACE "startHeartBeat(JNIEnv*, _jobject*, jlong, jshort)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "startHeartBeat", [&](Adapter& a) { a.startHeartBeat(env, interval); });
}

JNIEXPORT void JNICALL DSMC_EXPORT(stopHeartBeat)(JNIEnv* env, jobject, jlong handle) {
    static const char* const sig = "void " DSMC_PLACE "stopHeartBeat(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "stopHeartBeat", [&](Adapter& a) {
        // A cycle's callback would join its own thread; the receive path's would wait for a
        // cycle that waits for it.
        if (a.insideOwnCallback()) {
            refuse(env, sig);
            return;
        }
        a.stopHeartBeat();
    });
}

JNIEXPORT jboolean JNICALL DSMC_EXPORT(isHeartBeatEnabled)(JNIEnv* env, jobject, jlong handle) {
    static const char* const sig = "jboolean " DSMC_PLACE "isHeartBeatEnabled(JNIEnv*, _jobject*, jlong)";
    return dispatch<jboolean>(env, handle, sig, DSMC_PLACE "isHeartBeatEnabled",
                              [&](Adapter& a) { return a.isHeartBeatEnabled(env); });
}

JNIEXPORT jboolean JNICALL DSMC_EXPORT(has)(JNIEnv* env, jobject, jlong handle, jlong serialNumber,
                                            jlong individualAddress) {
    static const char* const sig = "jboolean " DSMC_PLACE "has(JNIEnv*, _jobject*, jlong, jlong, jlong)";
    return dispatch<jboolean>(env, handle, sig, DSMC_PLACE "has",
                              [&](Adapter& a) { return a.has(env, serialNumber, individualAddress); });
}

JNIEXPORT void JNICALL DSMC_EXPORT(disableSleepModeAtDevice)(JNIEnv* env, jobject, jlong handle, jlong serialNumber,
                                                             jlong individualAddress, jshort objectIndex,
                                                             jboolean heartBeatMode) {
    static const char* const sig =
        "void " DSMC_PLACE "disableSleepModeAtDevice(JNIEnv*, _jobject*, jlong, jlong, jlong, jshort, jboolean)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "disableSleepModeAtDevice", [&](Adapter& a) {
        a.disableSleepModeAtDevice(env, serialNumber, individualAddress, objectIndex, heartBeatMode);
    });
}

JNIEXPORT void JNICALL DSMC_EXPORT(disableSleepModeAtDevices)(JNIEnv* env, jobject proxy, jlong handle, jobject list) {
    static const char* const sig = "void " DSMC_PLACE "disableSleepModeAtDevices(JNIEnv*, _jobject*, jlong, _jobject*)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "disableSleepModeAtDevices",
                   [&](Adapter& a) { a.disableSleepModeAtDevices(env, proxy, list); });
}

JNIEXPORT void JNICALL DSMC_EXPORT(removeDevice)(JNIEnv* env, jobject, jlong handle, jlong serialNumber,
                                                 jlong individualAddress) {
    static const char* const sig = "void " DSMC_PLACE "removeDevice(JNIEnv*, _jobject*, jlong, jlong, jlong)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "removeDevice",
                   [&](Adapter& a) { a.removeDevice(env, serialNumber, individualAddress); });
}

JNIEXPORT void JNICALL DSMC_EXPORT(clear)(JNIEnv* env, jobject, jlong handle) {
    static const char* const sig = "void " DSMC_PLACE "clear(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "clear", [&](Adapter& a) { a.clear(); });
}

JNIEXPORT jobject JNICALL DSMC_EXPORT(cancelDisableSleepModeAtDevices)(JNIEnv* env, jobject proxy, jlong handle,
                                                                       jobject list) {
    static const char* const sig =
        "_jobject* " DSMC_PLACE "cancelDisableSleepModeAtDevices(JNIEnv*, _jobject*, jlong, _jobject*)";
    return dispatch<jobject>(env, handle, sig, DSMC_PLACE "cancelDisableSleepModeAtDevices",
                             [&](Adapter& a) { return a.cancelDisableSleepModeAtDevices(env, proxy, list); });
}

JNIEXPORT void JNICALL DSMC_EXPORT(enableLocalisationModeAtDevices)(JNIEnv* env, jobject proxy, jlong handle,
                                                                    jobject list) {
    static const char* const sig =
        "void " DSMC_PLACE "enableLocalisationModeAtDevices(JNIEnv*, _jobject*, jlong, _jobject*)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "enableLocalisationModeAtDevices", [&](Adapter& a) {
        // The report holds the localisation list's lock: a switch from inside it would wait for itself.
        if (a.insideLocalisationReport()) {
            refuse(env, sig);
            return;
        }
        a.enableLocalisationModeAtDevices(env, proxy, list);
    });
}

JNIEXPORT void JNICALL DSMC_EXPORT(disableLocalisationModeAtDevices)(JNIEnv* env, jobject, jlong handle) {
    static const char* const sig = "void " DSMC_PLACE "disableLocalisationModeAtDevices(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "disableLocalisationModeAtDevices", [&](Adapter& a) {
        if (a.insideLocalisationReport()) {
            refuse(env, sig);
            return;
        }
        a.disableLocalisationModeAtDevices();
    });
}

}  // extern "C"
