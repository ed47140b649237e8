// The native methods of ObjectServerProxy. Each is a thin shell: handle checks, one call of
// its adapter operation inside the catch ladder, the failure value.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include <Poco/Exception.h>

#include "vostrel/FT12SerialPortJniAdapter.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniScoped.h"
#include "vostrel/NativeFrame.h"
#include "vostrel/ObjectServerJniAdapter.h"
#include "vostrel/ObjectServerJniSupport.h"
#include "vostrel/ProxyCreation.h"

// JNI finds a native method by its exported symbol, so this prefix must spell the package and
// class of the Java proxy exactly. OS_EXPORT(getData) yields the prefix with getData pasted to its
// end.
#define OS_EXPORT(name) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_ObjectServerProxy_##name
// The same prefix as a string literal. Adjacent literals join, so OS_PLACE "clear" becomes the
// full exported name for messages; both macros have to change together.
#define OS_PLACE "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_ObjectServerProxy_"

namespace
{
const char* const DispatcherLogger = "vostrel.ObjectServerDispatcher";
const char* const InstantiationException = "java/lang/InstantiationException";
// Used both for a closed gate and for a new adapter that could not get its helpers.
const char* const NoAdapter = "Keine gültige ObjectServerJniAdapter-Instanz vorhanden.";
const vostrel::JniFamily Family = {"ObjectServerJniAdapter", "vostrel.ObjectServerDispatcher",
                                   objectserverjni::FailedException};

// Handle checks, then the operation while the call is registered in the adapter's gate.
// A closed gate (the adapter is being torn down) counts as no adapter.
template <typename R, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept
{
    // dispatch is noexcept, so the work has to happen inside the ladder: an exception that escaped
    // past it would end the process through std::terminate instead of reaching Java.
    return vostrel::runExportLadder<R>(env, Family, signature, place, [&]() -> R {
        ObjectServerJniAdapter* adapter =
            vostrel::adapterFromHandle<ObjectServerJniAdapter>(env, handle, Family, signature);
        // Without an adapter the operation is skipped and the caller gets the failure value for R.
        if (!adapter)
            return vostrel::FailureValue<R>::get();
        // This reference must be declared before the pass. Locals are destroyed in reverse order,
        // so the pass leaves the gate while the gate is still held here, even if a waiting
        // destroyInstance frees the adapter at that moment.
        const std::shared_ptr<zadode::utility::CallGate> gate = adapter->callGate();
        // Stays registered until the lambda returns or throws, so the operation is covered to its
        // end, including the creation of its Java result.
        zadode::utility::CallGate::Pass pass(*gate);
        if (!pass)
        {
            ThrowJavaException(env, DispatcherLogger, signature, NoAdapter, objectserverjni::FailedException);
            return vostrel::FailureValue<R>::get();
        }
        return op(*adapter);
    });
}

// Overwrites the handle kept in the Java proxy. If the class or the field cannot be resolved,
// nothing is written.
void setHandleField(JNIEnv* env, jobject proxy, jlong value)
{
    vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
    // "J" is the JNI signature of a Java long; a field of the same name but another type is not
    // found.
    jfieldID field = cls ? env->GetFieldID(cls.get(), "refObjectServerJniAdapter", "J") : nullptr;
    if (field)
        env->SetLongField(proxy, field, value);
}

// An adapter under construction: freed with its helpers unless it was handed to Java.
class AdapterUnderConstruction
{
public:
    // Starts empty, so if the adapter's constructor throws there is nothing to free here.
    explicit AdapterUnderConstruction(JNIEnv* env) : env(env), adapter(nullptr) {}
    ~AdapterUnderConstruction() { discard(); }
    // May run twice: the pointer is nulled, so the destructor finds nothing left after an explicit
    // discard.
    void discard()
    {
        if (adapter)
        {
            // Has to come before the delete. The adapter's destructor has no JNIEnv and does not
            // release the global references or the JNI helper itself.
            adapter->destroyHelperInstances(env);
            delete adapter;
            adapter = nullptr;
        }
    }
    // Borrowed from the running native call. A JNIEnv belongs to one thread, so this object must
    // not outlive that call or move to another thread.
    JNIEnv* env;
    // Owned while non-null; setting it to null hands the adapter over without freeing it.
    ObjectServerJniAdapter* adapter;
};
}

extern "C" {

// Builds the adapter, gives it its helpers and then stores its address in the proxy, from where
// destroyInstance later gets it back. The unnamed string argument is not used: the store name
// passed on is fixed.
JNIEXPORT void JNICALL OS_EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle, jstring,
                                                 jobject comObjectTemplate)
{
    static const char* const sig = "void " OS_PLACE "createInstance(JNIEnv*, _jobject*, jlong, _jstring*, _jobject*)";
    vostrel::runExportLadder<void>(env, Family, sig, OS_PLACE "createInstance", [&]() {
        // Declared outside the try, so an exception that the handler below does not catch still
        // frees the adapter on its way to the ladder.
        AdapterUnderConstruction built(env);
        try
        {
            // A null port is not refused at this point. The adapter would then be built without an
            // object server, createHelperInstances would return false, and Java would get an
            // InstantiationException.
            const std::shared_ptr<zadode::access::FT12_SerialPort> port = vostrel::sharedSerialPort(serialPortHandle);

            built.adapter = new ObjectServerJniAdapter(":memory:", port);
            // On false the adapter has already logged the precise cause and released its helpers;
            // the Java exception carries just the general text.
            if (!built.adapter->createHelperInstances(env, proxy, comObjectTemplate))
                throw Poco::NullPointerException(NoAdapter);
        }
        catch (const Poco::NullPointerException& e)
        {
            // Freed before the throw, so the clean-up makes its JNI calls without the new
            // exception pending.
            built.discard();
            ThrowJavaException(env, DispatcherLogger, sig, e.displayText(), InstantiationException);
            return;
        }

        vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
        jfieldID field = cls ? env->GetFieldID(cls.get(), "refObjectServerJniAdapter", "J") : nullptr;
        // GetFieldID returns null and leaves a NoSuchFieldError pending when the proxy's class
        // lacks the field.
        if (!field || env->ExceptionCheck())
        {
            // The pending exception is taken first so that discard can use JNI, and is then passed
            // along to the InstantiationException.
            vostrel::ScopedLocalRef<jthrowable> pending(env, vostrel::takePendingException(env));
            built.discard();
            vostrel::raiseInstantiationException(env, DispatcherLogger, sig, pending.get());
            return;
        }
        // The pointer is cast to intptr_t, which matches its width, and only then to the 64-bit
        // jlong, so the value also survives where pointers have 32 bits.
        vostrel::storeAdapterHandle(env, proxy, field, static_cast<jlong>(reinterpret_cast<std::intptr_t>(built.adapter)),
                                    Family, sig);
        // From here on the proxy holds the adapter. Clearing comes after the store, so an
        // exception thrown by the store still frees it.
        built.adapter = nullptr;
    });
}

// Does not go through dispatch: a pass of its own would register this thread in the gate, and the
// tear-down could not tell that from a Java handler running inside a call.
JNIEXPORT void JNICALL OS_EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " OS_PLACE "destroyInstance(JNIEnv*, _jobject*, jlong)";
    vostrel::runExportLadder<void>(env, Family, sig, OS_PLACE "destroyInstance", [&]() {
        ObjectServerJniAdapter* adapter = vostrel::adapterFromHandle<ObjectServerJniAdapter>(env, handle, Family, sig);
        if (!adapter)
            return;
        // Zeroed first, so the proxy no longer holds the address while the adapter goes away.
        setHandleField(env, proxy, 0);
        // Done while the helpers and the object server still exist, since both are freed further
        // down.
        adapter->disconnectEventSignal(env, proxy);
        // True is the case of a call on this very thread. Waiting for that call would never end,
        // and deleting now would pull the adapter from under the frames that still return into it.
        if (adapter->beginTearDown())
        {
            // Called from a Java handler inside a call of this adapter: it is freed once
            // that call has left.
            ObjectServerJniAdapter::destroyLater(adapter);
            return;
        }
        // Calls that entered before the tear-down may still run on other threads. They use the
        // helpers and the object server, so they must be out before the next two steps.
        adapter->callGate()->waitForOtherThreads();
        adapter->destroyHelperInstances(env);
        delete adapter;
    });
}

// The result is a new Java object with copied values; changing it does not touch the stored group
// object.
JNIEXPORT jobject JNICALL OS_EXPORT(getData)(JNIEnv* env, jobject proxy, jlong handle, jint number)
{
    static const char* const sig = "_jobject* " OS_PLACE "getData(JNIEnv*, _jobject*, jlong, jint)";
    return dispatch<jobject>(env, handle, sig, OS_PLACE "getData",
                             [&](ObjectServerJniAdapter& a) { return a.getData(env, proxy, number); });
}

// The adapter copies the Java fields into a native object and keeps no reference to the one passed
// in.
JNIEXPORT void JNICALL OS_EXPORT(addComObject)(JNIEnv* env, jobject proxy, jlong handle, jobject object)
{
    static const char* const sig = "void " OS_PLACE "addComObject(JNIEnv*, _jobject*, jlong, _jobject*)";
    dispatch<void>(env, handle, sig, OS_PLACE "addComObject", [&](ObjectServerJniAdapter& a) {
        a.addComObject(env, proxy, object);
    });
}

// The adapter reads the full set of sixteen fields again; no difference to the stored object is
// worked out here.
JNIEXPORT void JNICALL OS_EXPORT(updateComObject)(JNIEnv* env, jobject proxy, jlong handle, jobject object)
{
    static const char* const sig = "void " OS_PLACE "updateComObject(JNIEnv*, _jobject*, jlong, _jobject*)";
    dispatch<void>(env, handle, sig, OS_PLACE "updateComObject", [&](ObjectServerJniAdapter& a) {
        a.updateComObject(env, proxy, object);
    });
}

JNIEXPORT void JNICALL OS_EXPORT(removeComObject)(JNIEnv* env, jobject proxy, jlong handle, jint number)
{
    static const char* const sig = "void " OS_PLACE "removeComObject(JNIEnv*, _jobject*, jlong, jint)";
    dispatch<void>(env, handle, sig, OS_PLACE "removeComObject", [&](ObjectServerJniAdapter& a) {
        a.removeComObject(env, proxy, number);
    });
}

// A null array is not refused here; the adapter turns it into an empty value.
JNIEXPORT void JNICALL OS_EXPORT(setData)(JNIEnv* env, jobject proxy, jlong handle, jint number, jbyteArray data)
{
    static const char* const sig = "void " OS_PLACE "setData(JNIEnv*, _jobject*, jlong, jint, _jbyteArray*)";
    dispatch<void>(env, handle, sig, OS_PLACE "setData", [&](ObjectServerJniAdapter& a) {
        a.setData(env, proxy, number, data);
    });
}

JNIEXPORT void JNICALL OS_EXPORT(writeToBus)(JNIEnv* env, jobject proxy, jlong handle, jint number, jbyteArray data,
                                             jboolean force)
{
    static const char* const sig = "void " OS_PLACE "writeToBus(JNIEnv*, _jobject*, jlong, jint, _jbyteArray*, jboolean)";
    dispatch<void>(env, handle, sig, OS_PLACE "writeToBus", [&](ObjectServerJniAdapter& a) {
        // jboolean is an unsigned 8-bit type, so the cast keeps its value; the adapter takes
        // nonzero as true.
        a.writeToBus(env, proxy, number, data, static_cast<unsigned char>(force));
    });
}

// The pass lasts as long as the read does, so a destroyInstance on another thread waits until it
// has come back.
JNIEXPORT jobject JNICALL OS_EXPORT(readFromBus)(JNIEnv* env, jobject proxy, jlong handle, jint number)
{
    static const char* const sig = "_jobject* " OS_PLACE "readFromBus(JNIEnv*, _jobject*, jlong, jint)";
    return dispatch<jobject>(env, handle, sig, OS_PLACE "readFromBus",
                             [&](ObjectServerJniAdapter& a) { return a.readFromBus(env, proxy, number); });
}

JNIEXPORT void JNICALL OS_EXPORT(readOnInit)(JNIEnv* env, jobject proxy, jlong handle, jint delay)
{
    static const char* const sig = "void " OS_PLACE "readOnInit(JNIEnv*, _jobject*, jlong, jint)";
    dispatch<void>(env, handle, sig, OS_PLACE "readOnInit", [&](ObjectServerJniAdapter& a) {
        a.readOnInit(env, proxy, delay);
    });
}

// The handle stays valid afterwards; freeing the adapter is left to destroyInstance.
JNIEXPORT void JNICALL OS_EXPORT(clear)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " OS_PLACE "clear(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, OS_PLACE "clear", [&](ObjectServerJniAdapter& a) {
        a.clear(env, proxy);
    });
}

JNIEXPORT void JNICALL OS_EXPORT(addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2)(
    JNIEnv* env, jobject proxy, jlong handle, jstring id, jint address, jstring name)
{
    static const char* const sig =
        "void " OS_PLACE "addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2(JNIEnv*, _jobject*, jlong, _jstring*, jint, _jstring*)";
    dispatch<void>(env, handle, sig, OS_PLACE "addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2",
             [&](ObjectServerJniAdapter& a) {
                 a.addGroupAddress(env, proxy, id, address, name);
             });
}

// The trailing J is the long serialNumber, which tells this overload from the one above; the
// additional argument also selects the matching adapter method.
JNIEXPORT void JNICALL OS_EXPORT(addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2J)(
    JNIEnv* env, jobject proxy, jlong handle, jstring id, jint address, jstring name, jlong serialNumber)
{
    static const char* const sig =
        "void " OS_PLACE "addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2J(JNIEnv*, _jobject*, jlong, _jstring*, jint, _jstring*, jlong)";
    dispatch<void>(env, handle, sig, OS_PLACE "addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2J",
             [&](ObjectServerJniAdapter& a) {
                 a.addGroupAddress(env, proxy, id, address, name, serialNumber);
             });
}

// The group address is identified by its id string, not by its numeric address.
JNIEXPORT void JNICALL OS_EXPORT(removeGroupAddress)(JNIEnv* env, jobject proxy, jlong handle, jstring id)
{
    static const char* const sig = "void " OS_PLACE "removeGroupAddress(JNIEnv*, _jobject*, jlong, _jstring*)";
    dispatch<void>(env, handle, sig, OS_PLACE "removeGroupAddress", [&](ObjectServerJniAdapter& a) {
        a.removeGroupAddress(env, proxy, id);
    });
}

JNIEXPORT void JNICALL OS_EXPORT(setAssociations)(JNIEnv* env, jobject proxy, jlong handle, jint number,
                                                  jstring sendId, jobject receiveIds)
{
    static const char* const sig = "void " OS_PLACE "setAssociations(JNIEnv*, _jobject*, jlong, jint, _jstring*, _jobject*)";
    dispatch<void>(env, handle, sig, OS_PLACE "setAssociations", [&](ObjectServerJniAdapter& a) {
        a.setAssociations(env, proxy, number, sendId, receiveIds);
    });
}

JNIEXPORT jobject JNICALL OS_EXPORT(getAssociations)(JNIEnv* env, jobject proxy, jlong handle, jint number)
{
    static const char* const sig = "_jobject* " OS_PLACE "getAssociations(JNIEnv*, _jobject*, jlong, jint)";
    return dispatch<jobject>(env, handle, sig, OS_PLACE "getAssociations",
                             [&](ObjectServerJniAdapter& a) { return a.getAssociations(env, proxy, number); });
}

JNIEXPORT void JNICALL OS_EXPORT(removeAssociations)(JNIEnv* env, jobject proxy, jlong handle, jint number)
{
    static const char* const sig = "void " OS_PLACE "removeAssociations(JNIEnv*, _jobject*, jlong, jint)";
    dispatch<void>(env, handle, sig, OS_PLACE "removeAssociations", [&](ObjectServerJniAdapter& a) {
        a.removeAssociations(env, proxy, number);
    });
}

JNIEXPORT void JNICALL OS_EXPORT(connectEventSignal)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " OS_PLACE "connectEventSignal(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, OS_PLACE "connectEventSignal", [&](ObjectServerJniAdapter& a) {
        a.connectEventSignal(env, proxy);
    });
}

// Goes through the gate like the other operations, whereas destroyInstance calls the same adapter
// method directly, outside it.
JNIEXPORT void JNICALL OS_EXPORT(disconnectEventSignal)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " OS_PLACE "disconnectEventSignal(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, OS_PLACE "disconnectEventSignal", [&](ObjectServerJniAdapter& a) {
        a.disconnectEventSignal(env, proxy);
    });
}

// The adapter method gets neither env nor proxy, so a C++ exception from it is left to the ladder.
JNIEXPORT void JNICALL OS_EXPORT(enableAllObjectServerEvents)(JNIEnv* env, jobject, jlong handle, jboolean enable)
{
    static const char* const sig = "void " OS_PLACE "enableAllObjectServerEvents(JNIEnv*, _jobject*, jlong, jboolean)";
    dispatch<void>(env, handle, sig, OS_PLACE "enableAllObjectServerEvents", [&](ObjectServerJniAdapter& a) {
        a.enableAllObjectServerEvents(static_cast<unsigned char>(enable));
    });
}

// Both ints are handed on unchanged; no range is enforced at this level.
JNIEXPORT void JNICALL OS_EXPORT(addSumstateDatapointComObject)(JNIEnv* env, jobject, jlong handle, jint number,
                                                                jint groupAddress)
{
    static const char* const sig = "void " OS_PLACE "addSumstateDatapointComObject(JNIEnv*, _jobject*, jlong, jint, jint)";
    dispatch<void>(env, handle, sig, OS_PLACE "addSumstateDatapointComObject", [&](ObjectServerJniAdapter& a) {
        a.addSumstateDatapointComObject(env, number, groupAddress);
    });
}

JNIEXPORT void JNICALL OS_EXPORT(removeSumstateDatapointComObject)(JNIEnv* env, jobject, jlong handle, jint number)
{
    static const char* const sig = "void " OS_PLACE "removeSumstateDatapointComObject(JNIEnv*, _jobject*, jlong, jint)";
    dispatch<void>(env, handle, sig, OS_PLACE "removeSumstateDatapointComObject", [&](ObjectServerJniAdapter& a) {
        a.removeSumstateDatapointComObject(env, number);
    });
}

JNIEXPORT void JNICALL OS_EXPORT(clearSumstateDatapointComObjects)(JNIEnv* env, jobject, jlong handle)
{
    static const char* const sig = "void " OS_PLACE "clearSumstateDatapointComObjects(JNIEnv*, _jobject*, jlong)";
    dispatch<void>(env, handle, sig, OS_PLACE "clearSumstateDatapointComObjects", [&](ObjectServerJniAdapter& a) {
        a.clearSumstateDatapointComObjects(env);
    });
}

} // extern "C"
