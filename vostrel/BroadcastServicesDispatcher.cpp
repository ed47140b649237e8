// The native methods of BroadcastServicesProxy: each a thin shell on the
// proxy frame (vostrel/ProxyFrame.h) around one adapter operation.
#include "vostrel/BroadcastJavaClasses.h"
#include "vostrel/BroadcastServicesJniAdapter.h"
#include "vostrel/ProxyFrame.h"

#include <jni.h>

// The JVM's default lookup finds a native method by its exported name, built from package, class
// and method. A rename on the Java side therefore has to be repeated here, or the call ends in an
// UnsatisfiedLinkError.
#define BSP(name) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_BroadcastServicesProxy_##name
// The same prefix as a string literal, which joins with the literals beside it. The compiler does
// not tie it to BSP, so both have to be changed together.
#define BSP_TEXT "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_BroadcastServicesProxy_"

namespace {

using Adapter = BroadcastServicesJniAdapter;

// Has to match the field's spelling in the Java class, since JNI looks fields up by name.
const char* const referenceFieldNameAtJavaClass = "refBroadcastServicesJniAdapter";

// Goes into every frame call below, so all exported functions share one set of names and one
// exception class, BroadcastFailed.
const vostrel::ProxyFamily Family = {
    {"BroadcastServicesJniAdapter", "vostrel.BroadcastServiceDispatcher", vostrel::broadcastjni::BroadcastFailed},
    referenceFieldNameAtJavaClass};

}  // namespace

extern "C" {

JNIEXPORT void JNICALL BSP(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle)
{
    // The adapter comes from new and is not deleted here: its address lives on as the handle that
    // Java passes to the other functions, until destroyInstance.
    vostrel::createProxyInstance<Adapter>(
        env, proxy, serialPortHandle, Family, "void " BSP_TEXT "createInstance(JNIEnv*, _jobject*, jlong)",
        BSP_TEXT "createInstance",
        [](std::shared_ptr<zadode::access::FT12_SerialPort> port) { return new Adapter(port); });
}

JNIEXPORT void JNICALL BSP(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle)
{
    // The first hook calls cancelCalls on the adapter; the second has nothing to do for this
    // family. The handle is the adapter's address, so Java must not use it again afterwards.
    vostrel::destroyProxyInstance<Adapter>(env, proxy, handle, Family,
                                           "void " BSP_TEXT "destroyInstance(JNIEnv*, _jobject*, jlong)",
                                           BSP_TEXT "destroyInstance", [](Adapter& a) { a.cancelCalls(); },
                                           [](Adapter&) {});
}

JNIEXPORT jlong JNICALL BSP(individualAddressSerialNumberRead)(JNIEnv* env, jobject proxy, jlong handle,
                                                               jlong serialNumber)
{
    // Capturing by reference is enough because the lambda's result is returned from this very
    // call. The env pointer is valid only on the calling thread, so the lambda must not be handed
    // to another one.
    return vostrel::callProxy<Adapter, jlong>(
        env, handle, Family, "jlong " BSP_TEXT "individualAddressSerialNumberRead(JNIEnv*, _jobject*, jlong, jlong)",
        BSP_TEXT "individualAddressSerialNumberRead",
        [&](Adapter& a) { return a.individualAddressSerialNumberRead(env, proxy, serialNumber); });
}

JNIEXPORT void JNICALL BSP(individualAddressSerialNumberWrite)(JNIEnv* env, jobject proxy, jlong handle,
                                                               jlong serialNumber, jlong newIndividualAddress,
                                                               jboolean validate)
{
    // With a void result, Java can learn of a failure only from a pending exception.
    vostrel::callProxy<Adapter, void>(
        env, handle, Family,
        "void " BSP_TEXT "individualAddressSerialNumberWrite(JNIEnv*, _jobject*, jlong, jlong, jlong, jboolean)",
        BSP_TEXT "individualAddressSerialNumberWrite", [&](Adapter& a) {
            a.individualAddressSerialNumberWrite(env, proxy, serialNumber, newIndividualAddress, validate);
        });
}

JNIEXPORT jobject JNICALL BSP(individualAddressProgModeRead)(JNIEnv* env, jobject proxy, jlong handle,
                                                             jlong waitTime)
{
    // The list comes back as a local reference, which stays valid until this native method returns
    // and the JVM passes the object to the Java caller.
    return vostrel::callProxy<Adapter, jobject>(
        env, handle, Family, "_jobject* " BSP_TEXT "individualAddressProgModeRead(JNIEnv*, _jobject*, jlong, jlong)",
        BSP_TEXT "individualAddressProgModeRead",
        [&](Adapter& a) { return a.individualAddressProgModeRead(env, proxy, waitTime); });
}

JNIEXPORT void JNICALL BSP(individualAddressProgModeWrite)(JNIEnv* env, jobject proxy, jlong handle,
                                                           jlong newIndividualAddress, jboolean checkOnlyOne,
                                                           jboolean validate, jint waitTime)
{
    // The text spells out the C++ parameter types, with jobject as _jobject*, and has to be edited
    // along with the parameter list.
    vostrel::callProxy<Adapter, void>(
        env, handle, Family,
        "void " BSP_TEXT "individualAddressProgModeWrite(JNIEnv*, _jobject*, jlong, jlong, jboolean, jboolean, jint)",
        BSP_TEXT "individualAddressProgModeWrite", [&](Adapter& a) {
            a.individualAddressProgModeWrite(env, proxy, newIndividualAddress, checkOnlyOne, validate, waitTime);
        });
}

JNIEXPORT void JNICALL BSP(networkParameterWriteBroadcast)(JNIEnv* env, jobject proxy, jlong handle,
                                                           jint objectType, jshort propertyId, jbyteArray value)
{
    // The array is still a Java reference here; the adapter copies its bytes into a vector during
    // the call, while that reference is valid.
    vostrel::callProxy<Adapter, void>(
        env, handle, Family,
        "void " BSP_TEXT "networkParameterWriteBroadcast(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)",
        BSP_TEXT "networkParameterWriteBroadcast",
        [&](Adapter& a) { a.networkParameterWriteBroadcast(env, proxy, objectType, propertyId, value); });
}

JNIEXPORT void JNICALL BSP(writeLocalisationMode)(JNIEnv* env, jobject proxy, jlong handle, jboolean enable)
{
    vostrel::callProxy<Adapter, void>(env, handle, Family,
                                      "void " BSP_TEXT "writeLocalisationMode(JNIEnv*, _jobject*, jlong, jboolean)",
                                      BSP_TEXT "writeLocalisationMode",
                                      [&](Adapter& a) { a.writeLocalisationMode(env, proxy, enable); });
}

}  // extern "C"
