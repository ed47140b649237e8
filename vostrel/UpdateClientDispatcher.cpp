// The native methods of UpdateClientProxy. Each is a thin shell: handle checks, one call of
// its adapter operation inside the catch ladder and the adapter's call gate, the failure value.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>

#include <Poco/Exception.h>

#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniScoped.h"
#include "vostrel/NativeFrame.h"
#include "vostrel/ProxyCreation.h"
#include "vostrel/UpdateClientJavaNames.h"
#include "vostrel/UpdateClientJniAdapter.h"

#define UC_EXPORT(name) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_##name
#define UC_PLACE "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_"

namespace {
const char* const DispatcherLogger = "vostrel.UpdateClientDispatcher";
const char* const HandleField = "refUpdateClientJniAdapter";
const char* const NoAdapter = "Keine gültige UpdateClientJniAdapter-Instanz vorhanden.";
const vostrel::JniFamily Family = {"UpdateClientJniAdapter", DispatcherLogger,
                                   updateclientjni::UpdateClientFailedException};

// isUpdateProcessActive answers "active" when it fails.
struct ActiveOnFailure {
    static jboolean get() noexcept { return static_cast<jboolean>(0xFF); }
};

// Handle checks, then the operation while the call holds a pass of the adapter's gate. A
// close that a callback asked for is completed first, once its run has ended.
template <typename R, typename Failure = vostrel::FailureValue<R>, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept
{
    return vostrel::runExportLadder<R, Failure>(env, Family, signature, place, [&]() -> R {
        auto* adapter = vostrel::adapterFromHandle<UpdateClientJniAdapter>(env, handle, Family, signature);
        if (!adapter)
            return Failure::get();
        zadode::utility::CallGate::Pass pass(adapter->callGate());
        if (!pass)
        {
            ThrowJavaException(env, DispatcherLogger, signature, NoAdapter, Family.defaultException);
            return Failure::get();
        }
        adapter->completePendingClose();
        return op(*adapter);
    });
}

// An adapter not yet handed to Java: freed with its Java references on every way out.
struct AdapterUnderConstruction {
    JNIEnv* env;
    UpdateClientJniAdapter* adapter;
    ~AdapterUnderConstruction() { discard(); }
    void discard()
    {
        if (adapter)
        {
            adapter->destroyHelperInstances(env);
            delete adapter;
            adapter = nullptr;
        }
    }
};
}  // namespace

extern "C" {

JNIEXPORT void JNICALL UC_EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle,
                                                 jobject deviceWithUpdateErrorTemplate)
{
    static const char* const sig = "void " UC_PLACE "createInstance(JNIEnv*, _jobject*, jlong, _jobject*)";
    vostrel::runExportLadder<void>(env, Family, sig, UC_PLACE "createInstance", [&]() {
        AdapterUnderConstruction built{env, nullptr};
        try
        {
            const std::shared_ptr<zadode::access::FT12_SerialPort> port = vostrel::sharedSerialPort(serialPortHandle);
            built.adapter = new UpdateClientJniAdapter(port);
            if (!built.adapter->createHelperInstances(env, proxy, deviceWithUpdateErrorTemplate))
                throw Poco::NullPointerException(NoAdapter);
        }
        catch (const Poco::NullPointerException& e)
        {
            built.discard();
            ThrowJavaException(env, DispatcherLogger, sig, e.displayText(), "java/lang/InstantiationException");
            return;
        }
        vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
        jfieldID field = cls ? env->GetFieldID(cls.get(), HandleField, "J") : nullptr;
        if (!field || env->ExceptionCheck())
        {
            vostrel::ScopedLocalRef<jthrowable> pending(env, vostrel::takePendingException(env));
            built.discard();
            vostrel::raiseInstantiationException(env, DispatcherLogger, sig, pending.get());
            return;
        }
        vostrel::storeAdapterHandle(env, proxy, field, static_cast<jlong>(reinterpret_cast<std::intptr_t>(built.adapter)),
                                    Family, sig);
        built.adapter = nullptr;
    });
}

JNIEXPORT jint JNICALL UC_EXPORT(getMaxDevices)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "jint " UC_PLACE "getMaxDevices(JNIEnv*, _jobject*, jlong)";
    return dispatch<jint>(env, handle, sig, UC_PLACE "getMaxDevices",
                          [&](UpdateClientJniAdapter& a) { return static_cast<jint>(a.getMaxDevices(env, proxy)); });
}

JNIEXPORT void JNICALL UC_EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "destroyInstance(JNIEnv*, _jobject*, jlong)";
    vostrel::runExportLadder<void>(env, Family, sig, UC_PLACE "destroyInstance", [&]() {
        auto* adapter = vostrel::adapterFromHandle<UpdateClientJniAdapter>(env, handle, Family, sig);
        if (!adapter)
            return;
        // Inside a callback the update thread would wait for itself, and the adapter's code
        // is still on its stack.
        if (UpdateClientJniAdapter::onCallbackThread())
        {
            ThrowJavaException(env, DispatcherLogger, sig,
                               "destroyInstance ist innerhalb eines Callbacks nicht erlaubt.",
                               Family.defaultException);
            return;
        }
        zadode::utility::CallGate& gate = adapter->callGate();
        gate.closeAndWait();
        try
        {
            adapter->updateProcessFinished();
        }
        catch (...)
        {
            gate.open();  // the run did not end in time: everything stays, Java may try again
            throw;
        }
        vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
        jfieldID field = cls ? env->GetFieldID(cls.get(), HandleField, "J") : nullptr;
        if (field)
            env->SetLongField(proxy, field, 0);
        else
            env->ExceptionClear();
        adapter->destroyHelperInstances(env);
        delete adapter;
    });
}

JNIEXPORT jboolean JNICALL UC_EXPORT(isUpdateProcessActive)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "jboolean " UC_PLACE "isUpdateProcessActive(JNIEnv*, _jobject*, jlong)";
    return dispatch<jboolean, ActiveOnFailure>(env, handle, sig, UC_PLACE "isUpdateProcessActive",
                                               [&](UpdateClientJniAdapter& a) {
                                                   return static_cast<jboolean>(a.isUpdateProcessActive(env, proxy));
                                               });
}

JNIEXPORT void JNICALL UC_EXPORT(createUpdateProcess)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "createUpdateProcess(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "createUpdateProcess",
                   [&](UpdateClientJniAdapter& a) { a.createUpdateProcess(env, proxy); });
}

JNIEXPORT void JNICALL UC_EXPORT(addDevice)(JNIEnv* env, jobject proxy, jlong handle, jlong serialNumber,
                                            jlong individualAddress)
{
    static const char* const sig = "void " UC_PLACE "addDevice(JNIEnv*, _jobject*, jlong, jlong, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "addDevice",
                   [&](UpdateClientJniAdapter& a) { a.addDevice(env, proxy, serialNumber, individualAddress); });
}

JNIEXPORT void JNICALL UC_EXPORT(enableUpdateStatus)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "enableUpdateStatus(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "enableUpdateStatus",
                   [&](UpdateClientJniAdapter& a) { a.enableUpdateStatus(env, proxy); });
}

JNIEXPORT void JNICALL UC_EXPORT(startUpdate)(JNIEnv* env, jobject proxy, jlong handle, jstring imagePath)
{
    static const char* const sig = "void " UC_PLACE "startUpdate(JNIEnv*, _jobject*, jlong, _jstring*)";
    dispatch<void>(env, handle, sig, UC_PLACE "startUpdate",
                   [&](UpdateClientJniAdapter& a) { a.startUpdate(env, proxy, imagePath); });
}

JNIEXPORT void JNICALL UC_EXPORT(cancelUpdate)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "cancelUpdate(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "cancelUpdate",
                   [&](UpdateClientJniAdapter& a) { a.cancelUpdate(env, proxy); });
}

JNIEXPORT void JNICALL UC_EXPORT(closeUpdateProcess)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " UC_PLACE "closeUpdateProcess(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, UC_PLACE "closeUpdateProcess",
                   [&](UpdateClientJniAdapter& a) { a.closeUpdateProcess(env, proxy); });
}

}  // extern "C"
