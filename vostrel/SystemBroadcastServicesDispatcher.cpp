// The native methods of SystemBroadcastServicesProxy: each a thin shell on the
// proxy frame (vostrel/ProxyFrame.h) around one adapter operation.
#include "vostrel/BroadcastJavaClasses.h"
#include "vostrel/ProxyFrame.h"
#include "vostrel/SystemBroadcastServicesJniAdapter.h"

#include <jni.h>

// Pastes a method name onto the JNI form of the Java package and class. Unless natives are
// registered explicitly, the JVM finds them by this exported name, so renaming the package, the
// class or a method in Java needs the same change here; otherwise the first call ends in an
// UnsatisfiedLinkError.
#define SBSP(name) \
    Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_SystemBroadcastServicesProxy_##name
// The same prefix as a string literal, for the signature and function texts. The compiler joins
// adjacent literals, so SBSP_TEXT "createInstance" becomes one string. It is not derived from
// SBSP, so both must be changed together.
#define SBSP_TEXT "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_SystemBroadcastServicesProxy_"

namespace {

using Adapter = SystemBroadcastServicesJniAdapter;

// Names a field of the Java proxy class. The C++ compiler cannot check it against the Java source,
// so both sides must be renamed together.
const char* const referenceFieldNameAtJavaClass = "refSystemBroadcastServicesJniAdapter";

// Handed to the frame by each native below, which keeps the names they have in common in one
// place. The inner braces fill the nested part, the field name follows it.
const vostrel::ProxyFamily Family = {{"SystemBroadcastServicesJniAdapter", "vostrel.SystemBroadcastServiceDispatcher",
                                      vostrel::broadcastjni::SystemBroadcastFailed},
                                     referenceFieldNameAtJavaClass};

}  // namespace

extern "C" {

// The handle is that of the serial port, whereas the other natives take the adapter's handle.
// Nothing is returned to Java directly; the frame receives the proxy and, through Family, the name
// of its field.
JNIEXPORT void JNICALL SBSP(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle)
{
    // The lambda is the one place that knows how this adapter is constructed. It gives the frame a
    // raw pointer from new and keeps none itself.
    vostrel::createProxyInstance<Adapter>(
        env, proxy, serialPortHandle, Family, "void " SBSP_TEXT "createInstance(JNIEnv*, _jobject*, jlong)",
        SBSP_TEXT "createInstance",
        [](std::shared_ptr<zadode::access::FT12_SerialPort> port) { return new Adapter(port); });
}

JNIEXPORT void JNICALL SBSP(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle)
{
    // The frame takes two hooks. The first calls cancelCalls, so that a call still collecting
    // answers need not run to its end; the second is empty because this adapter has nothing to add
    // there.
    vostrel::destroyProxyInstance<Adapter>(env, proxy, handle, Family,
                                           "void " SBSP_TEXT "destroyInstance(JNIEnv*, _jobject*, jlong)",
                                           SBSP_TEXT "destroyInstance", [](Adapter& a) { a.cancelCalls(); },
                                           [](Adapter&) {});
}

JNIEXPORT jobject JNICALL SBSP(domainAddressProgModeRead)(JNIEnv* env, jobject proxy, jlong handle, jint waitTime)
{
    // The lambda captures env and proxy by reference, here and in the natives below. It must
    // therefore run before this function returns, and on the same thread, since a JNIEnv belongs
    // to its thread.
    return vostrel::callProxy<Adapter, jobject>(
        env, handle, Family, "_jobject* " SBSP_TEXT "domainAddressProgModeRead(JNIEnv*, _jobject*, jlong, jint)",
        SBSP_TEXT "domainAddressProgModeRead",
        [&](Adapter& a) { return a.domainAddressProgModeRead(env, proxy, waitTime); });
}

JNIEXPORT void JNICALL SBSP(domainAddressProgModeWrite)(JNIEnv* env, jobject proxy, jlong handle,
                                                        jlong domainAddress, jboolean checkOnlyOne, jboolean validate,
                                                        jint waitTime)
{
    // With void as the result type the lambda returns nothing, so Java can learn of a failure only
    // through an exception.
    vostrel::callProxy<Adapter, void>(
        env, handle, Family,
        "void " SBSP_TEXT "domainAddressProgModeWrite(JNIEnv*, _jobject*, jlong, jlong, jboolean, jboolean, jint)",
        SBSP_TEXT "domainAddressProgModeWrite", [&](Adapter& a) {
            a.domainAddressProgModeWrite(env, proxy, domainAddress, checkOnlyOne, validate, waitTime);
        });
}

// Handle and serial number are both jlong, so the compiler would not notice if they were swapped.
JNIEXPORT jobject JNICALL SBSP(domainAddressSerialNumberRead)(JNIEnv* env, jobject proxy, jlong handle,
                                                              jlong serialNumber)
{
    return vostrel::callProxy<Adapter, jobject>(
        env, handle, Family, "_jobject* " SBSP_TEXT "domainAddressSerialNumberRead(JNIEnv*, _jobject*, jlong, jlong)",
        SBSP_TEXT "domainAddressSerialNumberRead",
        [&](Adapter& a) { return a.domainAddressSerialNumberRead(env, proxy, serialNumber); });
}

// Three jlong values follow each other: handle, serial number, domain address. Their order must
// match the Java declaration, and the call in the lambda must keep serial number before domain
// address.
JNIEXPORT void JNICALL SBSP(domainAddressSerialNumberWrite)(JNIEnv* env, jobject proxy, jlong handle,
                                                            jlong serialNumber, jlong domainAddress,
                                                            jboolean validate)
{
    vostrel::callProxy<Adapter, void>(
        env, handle, Family,
        "void " SBSP_TEXT "domainAddressSerialNumberWrite(JNIEnv*, _jobject*, jlong, jlong, jlong, jboolean)",
        SBSP_TEXT "domainAddressSerialNumberWrite",
        [&](Adapter& a) { a.domainAddressSerialNumberWrite(env, proxy, serialNumber, domainAddress, validate); });
}

JNIEXPORT jobject JNICALL SBSP(domainAddressSelectiveRead)(JNIEnv* env, jobject proxy, jlong handle, jshort type,
                                                           jlong startDomainAddress, jlong endDomainAddress,
                                                           jint waitTime)
{
    // The signature text is written by hand and not checked against the parameter list, so a
    // changed parameter needs a change in both.
    return vostrel::callProxy<Adapter, jobject>(
        env, handle, Family,
        "_jobject* " SBSP_TEXT "domainAddressSelectiveRead(JNIEnv*, _jobject*, jlong, jshort, jlong, jlong, jint)",
        SBSP_TEXT "domainAddressSelectiveRead", [&](Adapter& a) {
            return a.domainAddressSelectiveRead(env, proxy, type, startDomainAddress, endDomainAddress, waitTime);
        });
}

JNIEXPORT jobject JNICALL SBSP(findJustPoweredDevices)(JNIEnv* env, jobject proxy, jlong handle, jint waitTime)
{
    return vostrel::callProxy<Adapter, jobject>(
        env, handle, Family, "_jobject* " SBSP_TEXT "findJustPoweredDevices(JNIEnv*, _jobject*, jlong, jint)",
        SBSP_TEXT "findJustPoweredDevices",
        [&](Adapter& a) { return a.findJustPoweredDevices(env, proxy, waitTime); });
}

// An object type such as 50001 exceeds the jshort maximum of 32767 and so needs a jint. testInfo
// is passed on as a Java array reference; neither its length nor null is examined here.
JNIEXPORT jobject JNICALL SBSP(networkParameterRead)(JNIEnv* env, jobject proxy, jlong handle, jint objectType,
                                                     jshort propertyId, jbyteArray testInfo)
{
    return vostrel::callProxy<Adapter, jobject>(
        env, handle, Family,
        "_jobject* " SBSP_TEXT "networkParameterRead(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)",
        SBSP_TEXT "networkParameterRead",
        [&](Adapter& a) { return a.networkParameterRead(env, proxy, objectType, propertyId, testInfo); });
}

// Unlike the two domain address writes this one hands an object back to Java, so the result type
// is jobject and the lambda needs its return.
JNIEXPORT jobject JNICALL SBSP(networkParameterWrite)(JNIEnv* env, jobject proxy, jlong handle, jint objectType,
                                                      jshort propertyId, jbyteArray value)
{
    return vostrel::callProxy<Adapter, jobject>(
        env, handle, Family,
        "_jobject* " SBSP_TEXT "networkParameterWrite(JNIEnv*, _jobject*, jlong, jint, jshort, _jbyteArray*)",
        SBSP_TEXT "networkParameterWrite",
        [&](Adapter& a) { return a.networkParameterWrite(env, proxy, objectType, propertyId, value); });
}

}  // extern "C"
