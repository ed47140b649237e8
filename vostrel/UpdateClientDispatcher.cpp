// The native methods of UpdateClientProxy. Each is a thin shell: handle checks, one call of
// its adapter operation inside the catch ladder and the adapter's call gate, the failure value.
#include <jni.h>

#include <memory>

#include "vostrel/JniExceptionHelper.h"
#include "vostrel/ProxyFrame.h"
#include "vostrel/UpdateClientJavaNames.h"
#include "vostrel/UpdateClientJniAdapter.h"

// The JVM finds these functions by symbol name, made of package, class and method. Renaming the
// Java package, the class or a native method breaks the link unless this macro or its argument
// follows.
#define UC_EXPORT(name) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_##name
// The same prefix as a string literal for messages. It is not derived from UC_EXPORT, so both have
// to be changed together.
#define UC_PLACE "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_"

namespace {
using Adapter = UpdateClientJniAdapter;
// Filled by position. The last text names the Java field that holds the native handle;
// destroyInstance looks it up by this name to reset it.
const vostrel::ProxyFamily Family = {
    {"UpdateClientJniAdapter", "vostrel.UpdateClientDispatcher", updateclientjni::UpdateClientFailedException},
    "refUpdateClientJniAdapter"};

// isUpdateProcessActive answers "active" when it fails.
struct ActiveOnFailure {
    // Zero would tell Java that no update is running although the state could not be determined.
    // The value is nonzero but differs from JNI_TRUE, which is 1.
    static jboolean get() noexcept { return static_cast<jboolean>(0xFF); }
};

// A service method on the shared frame; a close that a callback asked for is completed
// first, once its run has ended.
template <typename R, typename Failure = vostrel::FailureValue<R>, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept
{
    // dispatch is noexcept, so an exception that got past callProxy would end the process; adapter
    // work therefore belongs inside this lambda.
    return vostrel::callProxy<Adapter, R, Failure>(env, handle, Family, signature, place, [&](Adapter& a) -> R {
        // Applies to plain queries such as getMaxDevices too, but not to createInstance and
        // destroyInstance, which do not come through dispatch.
        a.completePendingClose();
        return op(a);
    });
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL UC_EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle,
                                                 jobject deviceWithUpdateErrorTemplate)
{
    static const char* const sig = "void " UC_PLACE "createInstance(JNIEnv*, _jobject*, jlong, _jobject*)";
    // The first lambda allocates the adapter with new, the second sets it up with the proxy and
    // the error template. It lives until destroyInstance deletes it.
    vostrel::createProxyInstance<Adapter>(
        env, proxy, serialPortHandle, Family, sig, UC_PLACE "createInstance",
        [](std::shared_ptr<zadode::access::FT12_SerialPort> port) { return new Adapter(port); },
        [&](Adapter& a) { return a.createHelperInstances(env, proxy, deviceWithUpdateErrorTemplate); });
}

JNIEXPORT jint JNICALL UC_EXPORT(getMaxDevices)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "jint " UC_PLACE "getMaxDevices(JNIEnv*, _jobject*, jlong)";
    return dispatch<jint>(env, handle, sig, UC_PLACE "getMaxDevices",
                          [&](Adapter& a) { return static_cast<jint>(a.getMaxDevices(env, proxy)); });
}

// Not on the shared frame's destroy: the process is torn down first, and when its run does
// not end in time everything stays as it was (handle, gate, adapter) and Java may try again.
JNIEXPORT void JNICALL UC_EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "destroyInstance(JNIEnv*, _jobject*, jlong)";
    const vostrel::JniFamily& family = Family.family;
    vostrel::runExportLadder<void>(env, family, sig, UC_PLACE "destroyInstance", [&]() {
        // Null ends the call before gate, field or adapter are touched.
        Adapter* adapter = vostrel::adapterFromHandle<Adapter>(env, handle, family, sig);
        if (!adapter)
            return;
        // Inside a callback the update thread would wait for itself, and the adapter's code
        // is still on its stack.
        if (!adapter->mayTearDownOnCurrentThread())
        {
            // Returns with nothing changed, so the proxy remains usable and can be destroyed later
            // from another thread.
            ThrowJavaException(env, family.dispatcherLogger, sig, vostrel::detail::callbackThreadText(family),
                               family.defaultException);
            return;
        }
        // An own shared_ptr, not a reference into the adapter: the gate stays alive in this scope
        // even after the adapter is deleted.
        const std::shared_ptr<zadode::utility::CallGate> gate = adapter->callGate();
        // Comes first because no other call may be inside the adapter while it is torn down and
        // deleted.
        gate->closeAndWait();
        try
        {
            // The step that can fail stands before the irreversible ones: the handle is still set
            // and the helpers still exist if it throws.
            adapter->updateProcessFinished();
        }
        catch (...)
        {
            // Without reopening, later calls, among them a second destroyInstance, would meet a
            // closed gate. The rethrow leaves the reporting to the surrounding ladder.
            gate->open();
            throw;
        }
        // The handle is zeroed before the delete, so the Java object does not keep the address of
        // a freed adapter.
        jfieldID field = vostrel::detail::handleFieldOf(env, proxy, Family.handleField);
        // A failed field lookup leaves a Java error pending; it is cleared and the teardown goes
        // on, since the adapter has to be freed anyway.
        if (field)
            env->SetLongField(proxy, field, 0);
        else
            env->ExceptionClear();
        // Needs the JNIEnv and a live adapter, so it cannot be left to the destructor.
        adapter->destroyHelperInstances(env);
        delete adapter;
    });
}

JNIEXPORT jboolean JNICALL UC_EXPORT(isUpdateProcessActive)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "jboolean " UC_PLACE "isUpdateProcessActive(JNIEnv*, _jobject*, jlong)";
    // ActiveOnFailure replaces the default FailureValue of dispatch; leaving it out would change
    // what Java sees after an error.
    return dispatch<jboolean, ActiveOnFailure>(env, handle, sig, UC_PLACE "isUpdateProcessActive",
                                               [&](Adapter& a) {
                                                   return static_cast<jboolean>(a.isUpdateProcessActive(env, proxy));
                                               });
}

// With a void result Java learns of a failure only through an exception, as in the other void
// methods below.
JNIEXPORT void JNICALL UC_EXPORT(createUpdateProcess)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "createUpdateProcess(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "createUpdateProcess",
                   [&](Adapter& a) { a.createUpdateProcess(env, proxy); });
}

JNIEXPORT void JNICALL UC_EXPORT(addDevice)(JNIEnv* env, jobject proxy, jlong handle, jlong serialNumber,
                                            jlong individualAddress)
{
    static const char* const sig = "void " UC_PLACE "addDevice(JNIEnv*, _jobject*, jlong, jlong, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "addDevice",
                   [&](Adapter& a) { a.addDevice(env, proxy, serialNumber, individualAddress); });
}

JNIEXPORT void JNICALL UC_EXPORT(enableUpdateStatus)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "enableUpdateStatus(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "enableUpdateStatus",
                   [&](Adapter& a) { a.enableUpdateStatus(env, proxy); });
}

JNIEXPORT void JNICALL UC_EXPORT(startUpdate)(JNIEnv* env, jobject proxy, jlong handle, jstring imagePath)
{
    static const char* const sig = "void " UC_PLACE "startUpdate(JNIEnv*, _jobject*, jlong, _jstring*)";
    // imagePath is a local reference, valid only on this thread and during this call; code that
    // runs later or on another thread needs the text copied out before.
    dispatch<void>(env, handle, sig, UC_PLACE "startUpdate",
                   [&](Adapter& a) { a.startUpdate(env, proxy, imagePath); });
}

JNIEXPORT void JNICALL UC_EXPORT(cancelUpdate)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "cancelUpdate(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "cancelUpdate",
                   [&](Adapter& a) { a.cancelUpdate(env, proxy); });
}

JNIEXPORT void JNICALL UC_EXPORT(closeUpdateProcess)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "closeUpdateProcess(JNIEnv*, _jobject*, jlong)";
    // A close left over from a callback is completed by dispatch before this one begins.
    dispatch<void>(env, handle, sig, UC_PLACE "closeUpdateProcess",
                   [&](Adapter& a) { a.closeUpdateProcess(env, proxy); });
}

}  // extern "C"
