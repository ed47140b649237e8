// The native methods of DeviceServicesProxy. Each is a thin shell: handle checks, one call
// of its adapter operation while the call holds a pass of the adapter's gate, the catch
// ladder, the failure value.
#include <jni.h>

#include <memory>
#include <string>

#include <Poco/Exception.h>

#include "vostrel/DeviceServicesJniAdapter.h"
#include "vostrel/DeviceServicesJniSupport.h"
#include "vostrel/ProxyFrame.h"

// Connects the native methods of the Java proxy to the operations of its adapter. The macro forms
// the exported symbol, the handle passed by Java selects the adapter, and a lambda forwards the
// remaining arguments. An adapter must have been created through createInstance before the other
// methods have a handle to work with, and destroyInstance ends that handle's use. The functions
// keep no changeable state of their own, so whatever lasts between two calls lives in the adapter.
#define DSP(name) Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceServicesProxy_##name
// The same prefix as in DSP, as a string. Adjacent literals are joined, so DSP_TEXT "keyWrite"
// becomes one text equal to the exported symbol. The JVM derives that symbol from package, class
// and method name, so a rename in Java means changing both macros.
#define DSP_TEXT "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceServicesProxy_"

namespace
{
using Adapter = DeviceServicesJniAdapter;

// One description shared by creation, destruction and every dispatched call, so all of them name
// the same adapter, logger and exception class.
const vostrel::ProxyFamily Family = {
    {"DeviceServicesJniAdapter", "vostrel.DeviceServiceDispatcher", deviceservicesjni::FailedException},
    "refDeviceServicesJniAdapter"};

// Callers must name R, since only Op can be deduced from the arguments. noexcept marks the border
// to the JVM: a C++ exception must not unwind into Java frames, and one that got this far would
// end the process through std::terminate.
template <typename R, typename Op>
R dispatch(JNIEnv* env, jlong handle, const char* signature, const char* place, Op&& op) noexcept
{
    return vostrel::callProxy<Adapter, R>(env, handle, Family, signature, place, std::forward<Op>(op));
}
}

extern "C" {

// The handle passed in here belongs to the serial port, not to an adapter as in the other methods.
// Nothing is returned, so the proxy object itself is passed along for the result.
JNIEXPORT void JNICALL DSP(createInstance)(JNIEnv* env, jobject proxy, jlong serialPortHandle)
{
    static const char* const sig = "void " DSP_TEXT "createInstance(JNIEnv*, _jobject*, jlong)";
    vostrel::createProxyInstance<Adapter>(env, proxy, serialPortHandle, Family, sig, DSP_TEXT "createInstance",
                                          [](std::shared_ptr<zadode::access::FT12_SerialPort> port) {
                                              // The factory keeps no pointer to the new adapter;
                                              // it is left entirely to createProxyInstance.
                                              return new Adapter(port);
                                          });
}

JNIEXPORT void JNICALL DSP(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " DSP_TEXT "destroyInstance(JNIEnv*, _jobject*, jlong)";
    // The first hook cancels the adapter's calls, and the second is empty because this adapter has
    // no further step to add.
    vostrel::destroyProxyInstance<Adapter>(env, proxy, handle, Family, sig, DSP_TEXT "destroyInstance",
                                           [](Adapter& a) { a.cancelCalls(); }, [](Adapter&) {});
}

JNIEXPORT jobject JNICALL DSP(propertyValueRead)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort oi, jshort pid, jshort noe, jshort si)
{
    // These texts show jobject and jbyteArray as the pointer types behind them, _jobject* and
    // _jbyteArray*. They are plain data that the compiler does not compare with the parameter
    // list, so a changed parameter has to be changed here by hand as well.
    static const char* const sig = "_jobject* " DSP_TEXT "propertyValueRead(JNIEnv*, _jobject*, jlong, jlong, jshort, jshort, jshort, jshort)";
    // Capturing by reference works because the operation's result is returned by this same call,
    // so the lambda runs while the parameters still exist. No argument is range-checked on this
    // level.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "propertyValueRead", [&](Adapter& a) { return a.propertyValueRead(env, proxy, ia, oi, pid, noe, si); });
}

JNIEXPORT jobject JNICALL DSP(propertyValueWrite)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort oi, jshort pid, jshort noe, jshort si, jbyteArray data)
{
    static const char* const sig = "_jobject* " DSP_TEXT "propertyValueWrite(JNIEnv*, _jobject*, jlong, jlong, jshort, jshort, jshort, jshort, _jbyteArray*)";
    // The array goes on as the JNI reference it came as. A Java null arrives as a null reference
    // and is not tested here.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "propertyValueWrite", [&](Adapter& a) { return a.propertyValueWrite(env, proxy, ia, oi, pid, noe, si, data); });
}

JNIEXPORT jobject JNICALL DSP(propertyDescriptionRead)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort oi, jshort pid, jshort index)
{
    static const char* const sig = "_jobject* " DSP_TEXT "propertyDescriptionRead(JNIEnv*, _jobject*, jlong, jlong, jshort, jshort, jshort)";
    // Here index follows pid directly and both are jshort, so exchanging them would still compile.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "propertyDescriptionRead", [&](Adapter& a) { return a.propertyDescriptionRead(env, proxy, ia, oi, pid, index); });
}

JNIEXPORT jobject JNICALL DSP(userMemoryRead)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jlong address, jshort number)
{
    static const char* const sig = "_jobject* " DSP_TEXT "userMemoryRead(JNIEnv*, _jobject*, jlong, jlong, jlong, jshort)";
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "userMemoryRead", [&](Adapter& a) { return a.userMemoryRead(env, proxy, ia, address, number); });
}

JNIEXPORT jobject JNICALL DSP(userMemoryWrite)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jlong address, jbyteArray data)
{
    static const char* const sig = "_jobject* " DSP_TEXT "userMemoryWrite(JNIEnv*, _jobject*, jlong, jlong, jlong, _jbyteArray*)";
    // Unlike the read, this takes no count; the array carries its own length.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "userMemoryWrite", [&](Adapter& a) { return a.userMemoryWrite(env, proxy, ia, address, data); });
}

JNIEXPORT jobject JNICALL DSP(functionPropertyCommand)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort oi, jshort pid, jbyteArray data)
{
    static const char* const sig = "_jobject* " DSP_TEXT "functionPropertyCommand(JNIEnv*, _jobject*, jlong, jlong, jshort, jshort, _jbyteArray*)";
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "functionPropertyCommand", [&](Adapter& a) { return a.functionPropertyCommand(env, proxy, ia, oi, pid, data); });
}

JNIEXPORT jobject JNICALL DSP(functionPropertyStateRead)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort oi, jshort pid, jbyteArray data)
{
    static const char* const sig = "_jobject* " DSP_TEXT "functionPropertyStateRead(JNIEnv*, _jobject*, jlong, jlong, jshort, jshort, _jbyteArray*)";
    // The parameters are the same as for functionPropertyCommand, so calling the wrong one of the
    // two would compile. The exported name, both texts and the lambda have to agree.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "functionPropertyStateRead", [&](Adapter& a) { return a.functionPropertyStateRead(env, proxy, ia, oi, pid, data); });
}

JNIEXPORT jobject JNICALL DSP(networkParameterReadDevice)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jint objectType, jshort pid, jbyteArray testInfo)
{
    static const char* const sig = "_jobject* " DSP_TEXT "networkParameterReadDevice(JNIEnv*, _jobject*, jlong, jlong, jint, jshort, _jbyteArray*)";
    // The object type is a jint, where the property calls take a jshort object index. JNI does not
    // check widths at the call, so they must match the Java declaration of the native method.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "networkParameterReadDevice", [&](Adapter& a) { return a.networkParameterReadDevice(env, proxy, ia, objectType, pid, testInfo); });
}

JNIEXPORT void JNICALL DSP(networkParameterWriteDevice)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jint objectType, jshort pid, jbyteArray value)
{
    static const char* const sig = "void " DSP_TEXT "networkParameterWriteDevice(JNIEnv*, _jobject*, jlong, jlong, jint, jshort, _jbyteArray*)";
    // With void as R there is no failure value to hand back.
    dispatch<void>(env, handle, sig, DSP_TEXT "networkParameterWriteDevice", [&](Adapter& a) { a.networkParameterWriteDevice(env, proxy, ia, objectType, pid, value); });
}

JNIEXPORT jobject JNICALL DSP(objectIndexRead)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jint objectType, jshort start, jshort count)
{
    static const char* const sig = "_jobject* " DSP_TEXT "objectIndexRead(JNIEnv*, _jobject*, jlong, jlong, jint, jshort, jshort)";
    // The types rise and fall along the list: jint for objectType, then jshort for start and
    // count, which could be exchanged unnoticed.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "objectIndexRead", [&](Adapter& a) { return a.objectIndexRead(env, proxy, ia, objectType, start, count); });
}

JNIEXPORT jlong JNICALL DSP(deviceDescriptorType0Read)(JNIEnv* env, jobject, jlong handle, jlong ia)
{
    static const char* const sig = "jlong " DSP_TEXT "deviceDescriptorType0Read(JNIEnv*, _jobject*, jlong, jlong)";
    // This operation takes only the environment and the address, which is why the proxy parameter
    // has no name. The type 2 read passes the proxy on.
    return dispatch<jlong>(env, handle, sig, DSP_TEXT "deviceDescriptorType0Read", [&](Adapter& a) { return a.deviceDescriptorType0Read(env, ia); });
}

JNIEXPORT jobject JNICALL DSP(deviceDescriptorType2Read)(JNIEnv* env, jobject proxy, jlong handle, jlong ia)
{
    static const char* const sig = "_jobject* " DSP_TEXT "deviceDescriptorType2Read(JNIEnv*, _jobject*, jlong, jlong)";
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "deviceDescriptorType2Read", [&](Adapter& a) { return a.deviceDescriptorType2Read(env, proxy, ia); });
}

JNIEXPORT void JNICALL DSP(restartDeviceType0)(JNIEnv* env, jobject proxy, jlong handle, jlong ia)
{
    static const char* const sig = "void " DSP_TEXT "restartDeviceType0(JNIEnv*, _jobject*, jlong, jlong)";
    // Gives Java no result, while the type 1 restart returns an object.
    dispatch<void>(env, handle, sig, DSP_TEXT "restartDeviceType0", [&](Adapter& a) { a.restartDeviceType0(env, proxy, ia); });
}

JNIEXPORT jobject JNICALL DSP(restartDeviceType1)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort channelNumber, jshort eraseCode)
{
    static const char* const sig = "_jobject* " DSP_TEXT "restartDeviceType1(JNIEnv*, _jobject*, jlong, jlong, jshort, jshort)";
    // The order changes on the way: Java passes the channel number first, the adapter call has the
    // erase code first. A Java call with channel 3 and erase code 1 is forwarded as 1, 3. Both are
    // jshort, so the compiler accepts either order; check the adapter's declaration before
    // touching this.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "restartDeviceType1", [&](Adapter& a) { return a.restartDeviceType1(env, proxy, ia, eraseCode, channelNumber); });
}

JNIEXPORT jboolean JNICALL DSP(readProgMode)(JNIEnv* env, jobject proxy, jlong handle, jlong ia)
{
    static const char* const sig = "jboolean " DSP_TEXT "readProgMode(JNIEnv*, _jobject*, jlong, jlong)";
    // R has to be jboolean to match the exported return type, as the result is handed straight
    // back to Java.
    return dispatch<jboolean>(env, handle, sig, DSP_TEXT "readProgMode", [&](Adapter& a) { return a.readProgMode(env, proxy, ia); });
}

JNIEXPORT void JNICALL DSP(switchProgMode)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jboolean on)
{
    static const char* const sig = "void " DSP_TEXT "switchProgMode(JNIEnv*, _jobject*, jlong, jlong, jboolean)";
    dispatch<void>(env, handle, sig, DSP_TEXT "switchProgMode", [&](Adapter& a) { a.switchProgMode(env, proxy, ia, on); });
}

JNIEXPORT jint JNICALL DSP(readDownloadCounter)(JNIEnv* env, jobject proxy, jlong handle, jlong ia)
{
    static const char* const sig = "jint " DSP_TEXT "readDownloadCounter(JNIEnv*, _jobject*, jlong, jlong)";
    return dispatch<jint>(env, handle, sig, DSP_TEXT "readDownloadCounter", [&](Adapter& a) { return a.readDownloadCounter(env, proxy, ia); });
}

JNIEXPORT jshort JNICALL DSP(authorizeRequest)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jlong key)
{
    static const char* const sig = "jshort " DSP_TEXT "authorizeRequest(JNIEnv*, _jobject*, jlong, jlong, jlong)";
    // The key travels only inside the lambda. The two texts contain types and names, so its value
    // is not part of what dispatch receives as text.
    return dispatch<jshort>(env, handle, sig, DSP_TEXT "authorizeRequest", [&](Adapter& a) { return a.authorizeRequest(env, proxy, ia, key); });
}

JNIEXPORT jshort JNICALL DSP(keyWrite)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort level, jlong key)
{
    static const char* const sig = "jshort " DSP_TEXT "keyWrite(JNIEnv*, _jobject*, jlong, jlong, jshort, jlong)";
    // The level comes before the key. Integer types convert implicitly, so an exchange could
    // compile and cut the key down to the width of the level.
    return dispatch<jshort>(env, handle, sig, DSP_TEXT "keyWrite", [&](Adapter& a) { return a.keyWrite(env, proxy, ia, level, key); });
}
JNIEXPORT void JNICALL DSP(sendLocalisationCommandDevice)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jboolean disablePhysicalAction, jboolean start, jint channel)
{
    static const char* const sig = "void " DSP_TEXT "sendLocalisationCommandDevice(JNIEnv*, _jobject*, jlong, jlong, jboolean, jboolean, jint)";
    // Two jboolean arguments stand side by side, disablePhysicalAction and then start; the
    // compiler cannot notice an exchange.
    dispatch<void>(env, handle, sig, DSP_TEXT "sendLocalisationCommandDevice", [&](Adapter& a) { a.sendLocalisationCommandDevice(env, proxy, ia, disablePhysicalAction, start, channel); });
}

JNIEXPORT void JNICALL DSP(connectLocalisationReportEventSignal)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " DSP_TEXT "connectLocalisationReportEventSignal(JNIEnv*, _jobject*, jlong)";
    // Takes no device address: the connection concerns the adapter behind the handle, not a single
    // device.
    dispatch<void>(env, handle, sig, DSP_TEXT "connectLocalisationReportEventSignal", [&](Adapter& a) { a.connectLocalisationReportEventSignal(env, proxy); });
}

JNIEXPORT void JNICALL DSP(disconnectLocalisationReportEventSignal)(JNIEnv* env, jobject proxy, jlong handle)
{
    static const char* const sig = "void " DSP_TEXT "disconnectLocalisationReportEventSignal(JNIEnv*, _jobject*, jlong)";
    // Counterpart of the connect call, and it must be given the same adapter's handle to have an
    // effect on that connection.
    dispatch<void>(env, handle, sig, DSP_TEXT "disconnectLocalisationReportEventSignal", [&](Adapter& a) { a.disconnectLocalisationReportEventSignal(env, proxy); });
}

JNIEXPORT jobject JNICALL DSP(readObjectLink)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort oi, jint linkHandle, jshort iterator)
{
    static const char* const sig = "_jobject* " DSP_TEXT "readObjectLink(JNIEnv*, _jobject*, jlong, jlong, jshort, jint, jshort)";
    // Only handle selects the adapter; linkHandle is an ordinary argument that is passed through.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "readObjectLink", [&](Adapter& a) { return a.readObjectLink(env, proxy, ia, oi, linkHandle, iterator); });
}

JNIEXPORT jshort JNICALL DSP(writeObjectLink)(JNIEnv* env, jobject proxy, jlong handle, jlong ia, jshort oi, jboolean sending, jboolean shouldDelete, jlong serialNumber, jint groupAddress, jint linkHandle)
{
    static const char* const sig = "jshort " DSP_TEXT "writeObjectLink(JNIEnv*, _jobject*, jlong, jlong, jshort, jboolean, jboolean, jlong, jint, jint)";
    // linkHandle comes last here, whereas readObjectLink has it right after oi. The neighbouring
    // pairs sending and shouldDelete, and groupAddress and linkHandle, share a type each, so their
    // order needs care.
    return dispatch<jshort>(env, handle, sig, DSP_TEXT "writeObjectLink", [&](Adapter& a) { return a.writeObjectLink(env, proxy, ia, oi, sending, shouldDelete, serialNumber, groupAddress, linkHandle); });
}
JNIEXPORT jobject JNICALL DSP(findUnconfiguredDevices)(JNIEnv* env, jobject proxy, jlong handle, jint waitTime)
{
    static const char* const sig = "_jobject* " DSP_TEXT "findUnconfiguredDevices(JNIEnv*, _jobject*, jlong, jint)";
    // Searches without a device address. The call keeps its pass of the gate until the adapter
    // returns, so a long search holds it for just as long.
    return dispatch<jobject>(env, handle, sig, DSP_TEXT "findUnconfiguredDevices",
                             [&](Adapter& a) { return a.findUnconfiguredDevices(env, proxy, waitTime); });
}
}
