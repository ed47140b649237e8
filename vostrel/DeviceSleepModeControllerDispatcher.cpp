// The native methods of DeviceSleepModeControllerProxy. Each is a thin shell: handle checks,
// admission through the adapter's call gate, one adapter operation inside the catch ladder,
// the failure value.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>

#include <Poco/Exception.h>

#include "vostrel/DeviceSleepModeControllerJniAdapter.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/ProxyFrame.h"

// JNI finds a native method by its exported name: Java_, then package and class with underscores
// for dots, then the method. A renamed Java package or class must be followed here, or the first
// call fails with UnsatisfiedLinkError. DSMC_EXPORT(clear) gives the name ending in
// DeviceSleepModeControllerProxy_clear.
#define DSMC_EXPORT(name) \
    Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceSleepModeControllerProxy_##name
// The same prefix as a string literal, so that it joins the neighbouring literals at compile time.
// Nothing ties it to DSMC_EXPORT: change both together.
#define DSMC_PLACE "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceSleepModeControllerProxy_"

namespace {
const char* const DispatcherLogger = "vostrel.DeviceSleepModeControllerDispatcher";
const char* const FailedException =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceSleepModeControllerFailedException";
const char* const referenceFieldNameAtJavaClass = "refDeviceSleepModeControllerJniAdapter";
// Raised for a call that would wait for the very callback it is made from.
const char* const RefusedInsideCallback =
    "Illegal state: Aufruf aus einem Callback des DeviceSleepModeControllerJniAdapter ist nicht erlaubt.";
const vostrel::ProxyFamily Family = {{"DeviceSleepModeControllerJniAdapter", DispatcherLogger, FailedException},
                                     referenceFieldNameAtJavaClass};

typedef DeviceSleepModeControllerJniAdapter Adapter;

// R cannot be deduced, so the caller names it. Because of noexcept, an exception that got past
// callProxy would end the process instead of unwinding into Java frames. The lambdas passed in
// capture the native method's parameters by reference and must not be kept beyond the call.
template <typename R, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept {
    return vostrel::callProxy<Adapter, R>(env, handle, Family, signature, place, std::forward<Op>(op));
}

// Raises a Java exception that takes effect only once the native method returns. The C++ code
// simply goes on, so a caller has to return right after it.
void refuse(JNIEnv* env, const char* signature) {
    ThrowJavaException(env, DispatcherLogger, signature, RefusedInsideCallback, FailedException);
}
}  // namespace

extern "C" {

// Does not go through dispatch, since there is no adapter handle yet. The lambda receives the
// shared serial port and makes the adapter from it.
JNIEXPORT void JNICALL DSMC_EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle) {
    vostrel::createProxyInstance<Adapter>(
        env, proxy, serialPortHandle, Family, "void " DSMC_PLACE "createInstance(JNIEnv*, _jobject*, jlong)",
        DSMC_PLACE "createInstance",
        [](std::shared_ptr<zadode::access::FT12_SerialPort> port) { return new Adapter(port); });
}

JNIEXPORT void JNICALL DSMC_EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle) {
    // A running call's queued request is taken back; receive slot and heart beat come to rest
    // (no adapter lock held) before the Java references go.
    vostrel::destroyProxyInstance<Adapter>(env, proxy, handle, Family,
                                           "void " DSMC_PLACE "destroyInstance(JNIEnv*, _jobject*, jlong)",
                                           DSMC_PLACE "destroyInstance", [](Adapter& a) { a.cancelCalls(); },
                                           [](Adapter& a) { a.bringToRest(); });
}

// Needs no check for calls from inside a callback, because the adapter's start waits for neither a
// cycle nor a stop. While a heart beat runs, a new interval changes only the stored byte; the
// cycle keeps the pause it was started with.
JNIEXPORT void JNICALL DSMC_EXPORT(startHeartBeat)(JNIEnv* env, jobject, jlong handle, jshort interval) {
    // Written by hand: a changed parameter list has to be repeated here. jobject appears as
    // _jobject*, the type behind it in C++.
    static const char* const sig = "void " DSMC_PLACE "startHeartBeat(JNIEnv*, _jobject*, jlong, jshort)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "startHeartBeat", [&](Adapter& a) { a.startHeartBeat(env, interval); });
}

// Blocks until the running cycle has ended, unless another stop has already taken over its thread,
// and then sends the standby-off broadcasts.
JNIEXPORT void JNICALL DSMC_EXPORT(stopHeartBeat)(JNIEnv* env, jobject, jlong handle) {
    static const char* const sig = "void " DSMC_PLACE "stopHeartBeat(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "stopHeartBeat", [&](Adapter& a) {
        // A cycle's callback would join its own thread; the receive path's would wait for a
        // cycle that waits for it.
        if (a.insideOwnCallback()) {
            // Without this way out, a stop from the cycle's own thread would reach endCycles,
            // which skips the join there but still deletes the thread and callback objects in use.
            refuse(env, sig);
            return;
        }
        a.stopHeartBeat();
    });
}

// If a Java exception is pending on return, the value returned is of no account: Java sees the
// exception instead.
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

// Both proxy and list are local references, valid on this thread until the method returns;
// whatever is to be kept longer needs a global reference.
JNIEXPORT void JNICALL DSMC_EXPORT(disableSleepModeAtDevices)(JNIEnv* env, jobject proxy, jlong handle, jobject list) {
    static const char* const sig = "void " DSMC_PLACE "disableSleepModeAtDevices(JNIEnv*, _jobject*, jlong, _jobject*)";
    dispatch<void>(env, handle, sig, DSMC_PLACE "disableSleepModeAtDevices",
                   [&](Adapter& a) { a.disableSleepModeAtDevices(env, proxy, list); });
}

// May meet a cycle under way. Before its answered standby-on the cycle looks the device up again
// under the write lock, and skips it if it is gone.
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

// Switching off from inside the report would wait for the same list lock, hence the same refusal.
// Unlike the enabling call, it has no Java list to read and passes no env on.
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
