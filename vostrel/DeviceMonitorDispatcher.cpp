// The native methods of DeviceMonitorProxy, each on the shared proxy frame (vostrel/ProxyFrame.h)
// around one adapter operation.
#include "vostrel/DeviceMonitorJniAdapter.h"
#include "vostrel/ProxyFrame.h"

#include <jni.h>

#include <memory>
#include <utility>

// Builds the symbol by which the JVM finds a native method: "Java_", the package path with
// underscores for dots, the class DeviceMonitorProxy and the method name. DM_EXPORT(get) thus ends
// in "_DeviceMonitorProxy_get". Each function below only names its operation, and the shared proxy
// frame turns the Java handle into the adapter that the operation runs on. Renaming the package,
// the class or a method on the Java side without changing this prefix leaves Java with an
// UnsatisfiedLinkError at the first call.
#define DM_EXPORT(name) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceMonitorProxy_##name
// The same prefix as a string literal. It has to stay a macro, since the signatures and place
// names below are formed by joining adjacent literals at compile time, which a const char* could
// not do.
#define DM_PLACE "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceMonitorProxy_"

namespace {
// Shared by all calls of this proxy, including creation and destruction. The exception class is
// written with slashes, as JNI wants it, and is the same one the adapter uses as kFailed, so
// change both together to keep one failure type for Java.
const vostrel::ProxyFamily kFamily = {
    {"DeviceMonitorJniAdapter", "vostrel.DeviceMonitorDispatcher",
     "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceMonitorFailedException"},
    "refDeviceMonitorJniAdapter"};

// Fixes the adapter type and the family, so an entry point supplies only the result type, its
// texts and the operation. It is noexcept because a C++ exception must not unwind through the
// JVM's frames: one that got this far would end the process through std::terminate.
template <typename R, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept {
    return vostrel::callProxy<DeviceMonitorJniAdapter, R>(env, handle, kFamily, signature, place,
                                                          std::forward<Op>(op));
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL DM_EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle,
                                                 jobject extendedAddressTemplate, jobject deviceMonitorInfoTemplate) {
    static const char* const sig =
        "void " DM_PLACE "createInstance(JNIEnv*, _jobject*, jlong, _jobject*, _jobject*)";
    // Handle 0 is refused with the text of a null address here, as the
    // monitor's Java side expects one text for both.
    const jlong nullAddress = jlong(1) << 32;
    vostrel::createProxyInstance<DeviceMonitorJniAdapter>(
        env, proxy, serialPortHandle == 0 ? nullAddress : serialPortHandle, kFamily, sig, DM_PLACE "createInstance",
        // The adapter keeps no share of the port: the monitor only subscribes to it.
        [](std::shared_ptr<zadode::access::FT12_SerialPort> port) { return new DeviceMonitorJniAdapter(port); },
        [&](DeviceMonitorJniAdapter& a) {
            // When a reference cannot be set up, the adapter has already released those it had
            // taken before it returns false, so nothing is left here to undo.
            return a.createHelperInstances(env, proxy, extendedAddressTemplate, deviceMonitorInfoTemplate);
        });
}

// Bringing the adapter to rest does not delete its monitor; that happens in the adapter's
// destructor.
JNIEXPORT void JNICALL DM_EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle) {
    static const char* const sig = "void " DM_PLACE "destroyInstance(JNIEnv*, _jobject*, jlong)";
    // Once the gate is closed and the running calls and events have left, the
    // monitor's callback and subscription go before the JNI state does.
    vostrel::destroyProxyInstance<DeviceMonitorJniAdapter>(env, proxy, handle, kFamily, sig,
                                                           DM_PLACE "destroyInstance",
                                                           [](DeviceMonitorJniAdapter& a) { a.bringToRest(); });
}

JNIEXPORT void JNICALL DM_EXPORT(registerBatteryStatusChangedEvent)(JNIEnv* env, jobject proxy, jlong handle,
                                                                    jlong serialNumber, jbyte batteryStatus) {
    static const char* const sig =
        "void " DM_PLACE "registerBatteryStatusChangedEvent(JNIEnv*, _jobject*, jlong, jlong, jbyte)";
    // The operation captures the arguments by reference, here and in the functions below, so it
    // may only run while this call is still on the stack and must not be stored for later.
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
    // The result is a JNI local reference, which stays valid in Java once this function returns.
    // When the lookup fails, the adapter raises a Java exception and returns null.
    return dispatch<jobject>(env, handle, sig, DM_PLACE "get",
                             [&](DeviceMonitorJniAdapter& a) { return a.get(env, proxy, extendedAddress); });
}

JNIEXPORT jobject JNICALL DM_EXPORT(keys)(JNIEnv* env, jobject proxy, jlong handle) {
    static const char* const sig = "_jobject* " DM_PLACE "keys(JNIEnv*, _jobject*, jlong)";
    // The list is a copy taken at the time of the call; later changes of the monitor's table do
    // not show in it.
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
