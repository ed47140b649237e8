// The native methods of DeviceMonitorProxy. Each is a thin shell: handle checks, one call of
// its adapter operation inside the adapter's call gate and the catch ladder, the failure value.
#include "vostrel/DeviceMonitorJniAdapter.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniScoped.h"
#include "vostrel/NativeFrame.h"
#include "vostrel/SharedSerialPort.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/connector/KitLog.h"

#include <Poco/Exception.h>

#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>

#define DM_EXPORT(name) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceMonitorProxy_##name
#define DM_PLACE "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceMonitorProxy_"

namespace {
const char* const kDispatcherLogger = "vostrel.DeviceMonitorDispatcher";
const char* const kFailed =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceMonitorFailedException";
const char* const kInstantiationException = "java/lang/InstantiationException";
const char* const kHandleField = "refDeviceMonitorJniAdapter";
const char* const kNoAdapter = "Keine gültige DeviceMonitorJniAdapter-Instanz vorhanden.";
const vostrel::JniFamily kFamily = {"DeviceMonitorJniAdapter", kDispatcherLogger, kFailed};

// Handle checks, then the operation inside a pass of the adapter's gate. A closed gate (the
// adapter is being torn down) counts as no adapter.
template <typename R, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept {
    return vostrel::runExportLadder<R>(env, kFamily, signature, place, [&]() -> R {
        DeviceMonitorJniAdapter* adapter =
            vostrel::adapterFromHandle<DeviceMonitorJniAdapter>(env, handle, kFamily, signature);
        if (adapter == nullptr) return vostrel::FailureValue<R>::get();
        const std::shared_ptr<zadode::utility::CallGate> gate = adapter->callGate();
        zadode::utility::CallGate::Pass pass(*gate);
        if (!pass) {
            ThrowJavaException(env, kDispatcherLogger, signature, kNoAdapter, kFailed);
            return vostrel::FailureValue<R>::get();
        }
        return op(*adapter);
    });
}

// An adapter under construction: freed with its helpers unless it was handed to Java.
class AdapterUnderConstruction {
public:
    explicit AdapterUnderConstruction(JNIEnv* e) : env(e), adapter(nullptr) {}
    ~AdapterUnderConstruction() { discard(); }
    void discard() {
        if (adapter != nullptr) {
            adapter->destroyHelperInstances(env);
            delete adapter;
            adapter = nullptr;
        }
    }
    JNIEnv* env;
    DeviceMonitorJniAdapter* adapter;
};
}  // namespace

extern "C" {

JNIEXPORT void JNICALL DM_EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle,
                                                 jobject extendedAddressTemplate, jobject deviceMonitorInfoTemplate) {
    static const char* const sig =
        "void " DM_PLACE "createInstance(JNIEnv*, _jobject*, jlong, _jobject*, _jobject*)";
    vostrel::runExportLadder<void>(env, kFamily, sig, DM_PLACE "createInstance", [&]() {
        AdapterUnderConstruction built(env);
        try {
            // Handle 0 and a null address give the same text here.
            if (serialPortHandle == 0)
                throw Poco::NullPointerException("Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.");
            // A share of the port for this call only: the adapter keeps none.
            const std::shared_ptr<zadode::access::FT12_SerialPort> port = vostrel::sharedSerialPort(serialPortHandle);
            built.adapter = new DeviceMonitorJniAdapter(port);
            if (!built.adapter->createHelperInstances(env, proxy, extendedAddressTemplate, deviceMonitorInfoTemplate))
                throw Poco::NullPointerException(kNoAdapter);
        } catch (const Poco::NullPointerException& e) {
            built.discard();
            ThrowJavaException(env, kDispatcherLogger, sig, e.displayText(), kInstantiationException);
            return;
        }

        vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
        jfieldID field = cls ? env->GetFieldID(cls.get(), kHandleField, "J") : nullptr;
        if (field == nullptr || env->ExceptionCheck()) {
            vostrel::ScopedLocalRef<jthrowable> pending(env, vostrel::takePendingException(env));
            built.discard();
            vostrel::raiseInstantiationException(env, kDispatcherLogger, sig, pending.get());
            return;
        }
        if (env->GetLongField(proxy, field) != 0) {
            // The earlier adapter stays alive, unreachable from this proxy.
            ZADODE_KIT_LOG("vostrel.DeviceMonitorJniAdapter", Poco::Message::PRIO_WARNING,
                           std::string(sig) + ": Der Proxy hatte bereits eine DeviceMonitorJniAdapter-Instanz; "
                                              "ihre Referenz wird überschrieben.");
        }
        env->SetLongField(proxy, field, static_cast<jlong>(reinterpret_cast<std::intptr_t>(built.adapter)));
        built.adapter = nullptr;
    });
}

JNIEXPORT void JNICALL DM_EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle) {
    static const char* const sig = "void " DM_PLACE "destroyInstance(JNIEnv*, _jobject*, jlong)";
    vostrel::runExportLadder<void>(env, kFamily, sig, DM_PLACE "destroyInstance", [&]() {
        DeviceMonitorJniAdapter* adapter =
            vostrel::adapterFromHandle<DeviceMonitorJniAdapter>(env, handle, kFamily, sig);
        if (adapter == nullptr) return;
        if (!adapter->mayTearDownOnCurrentThread()) {
            // From a Java handler of this adapter's events the tear-down would wait for the
            // handler itself; nothing is changed.
            ThrowJavaException(env, kDispatcherLogger, sig,
                               "Der DeviceMonitorJniAdapter kann nicht aus einem Callback-Thread heraus "
                               "zerstört werden.",
                               kFailed);
            return;
        }
        {
            vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
            jfieldID field = cls ? env->GetFieldID(cls.get(), kHandleField, "J") : nullptr;
            if (field != nullptr) env->SetLongField(proxy, field, 0);
            else if (env->ExceptionCheck()) env->ExceptionClear();
        }
        adapter->stopCallsAndEvents();
        adapter->destroyHelperInstances(env);
        delete adapter;
    });
}

JNIEXPORT void JNICALL DM_EXPORT(registerBatteryStatusChangedEvent)(JNIEnv* env, jobject proxy, jlong handle,
                                                                    jlong serialNumber, jbyte batteryStatus) {
    static const char* const sig =
        "void " DM_PLACE "registerBatteryStatusChangedEvent(JNIEnv*, _jobject*, jlong, jlong, jbyte)";
    dispatch<void>(env, handle, sig, DM_PLACE "registerBatteryStatusChangedEvent", [&](DeviceMonitorJniAdapter& a) {
        a.registerBatteryStatusChangedEvent(env, proxy, serialNumber, batteryStatus);
    });
}

JNIEXPORT void JNICALL DM_EXPORT(unregisterBatteryStatusChangedEvent)(JNIEnv* env, jobject proxy, jlong handle,
                                                                      jlong serialNumber) {
    static const char* const sig =
        "void " DM_PLACE "unregisterBatteryStatusChangedEvent(JNIEnv*, _jobject*, jlong, jlong)";
    dispatch<void>(env, handle, sig, DM_PLACE "unregisterBatteryStatusChangedEvent",
                   [&](DeviceMonitorJniAdapter& a) { a.unregisterBatteryStatusChangedEvent(env, proxy, serialNumber); });
}

JNIEXPORT void JNICALL DM_EXPORT(connectDeviceInfoEventSignal)(JNIEnv* env, jobject proxy, jlong handle, jint every) {
    static const char* const sig = "void " DM_PLACE "connectDeviceInfoEventSignal(JNIEnv*, _jobject*, jlong, jint)";
    dispatch<void>(env, handle, sig, DM_PLACE "connectDeviceInfoEventSignal",
                   [&](DeviceMonitorJniAdapter& a) { a.connectDeviceInfoEventSignal(env, proxy, every); });
}

JNIEXPORT void JNICALL DM_EXPORT(disconnectDeviceInfoEventSignal)(JNIEnv* env, jobject proxy, jlong handle) {
    static const char* const sig = "void " DM_PLACE "disconnectDeviceInfoEventSignal(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, DM_PLACE "disconnectDeviceInfoEventSignal",
                   [&](DeviceMonitorJniAdapter& a) { a.disconnectDeviceInfoEventSignal(env, proxy); });
}

JNIEXPORT jobject JNICALL DM_EXPORT(get)(JNIEnv* env, jobject proxy, jlong handle, jobject extendedAddress) {
    static const char* const sig = "_jobject* " DM_PLACE "get(JNIEnv*, _jobject*, jlong, _jobject*)";
    return dispatch<jobject>(env, handle, sig, DM_PLACE "get",
                             [&](DeviceMonitorJniAdapter& a) { return a.get(env, proxy, extendedAddress); });
}

JNIEXPORT jobject JNICALL DM_EXPORT(keys)(JNIEnv* env, jobject proxy, jlong handle) {
    static const char* const sig = "_jobject* " DM_PLACE "keys(JNIEnv*, _jobject*, jlong)";
    return dispatch<jobject>(env, handle, sig, DM_PLACE "keys",
                             [&](DeviceMonitorJniAdapter& a) { return a.keys(env, proxy); });
}

JNIEXPORT jboolean JNICALL DM_EXPORT(has)(JNIEnv* env, jobject proxy, jlong handle, jobject extendedAddress) {
    static const char* const sig = "jboolean " DM_PLACE "has(JNIEnv*, _jobject*, jlong, _jobject*)";
    return dispatch<jboolean>(env, handle, sig, DM_PLACE "has",
                              [&](DeviceMonitorJniAdapter& a) { return a.has(env, proxy, extendedAddress); });
}

JNIEXPORT void JNICALL DM_EXPORT(remove)(JNIEnv* env, jobject proxy, jlong handle, jobject extendedAddress) {
    static const char* const sig = "void " DM_PLACE "remove(JNIEnv*, _jobject*, jlong, _jobject*)";
    dispatch<void>(env, handle, sig, DM_PLACE "remove",
                   [&](DeviceMonitorJniAdapter& a) { a.remove(env, proxy, extendedAddress); });
}

JNIEXPORT void JNICALL DM_EXPORT(clear)(JNIEnv* env, jobject proxy, jlong handle) {
    static const char* const sig = "void " DM_PLACE "clear(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, DM_PLACE "clear", [&](DeviceMonitorJniAdapter& a) { a.clear(env, proxy); });
}

}  // extern "C"
