// Object links of one radio device (function property 63).
#include "vostrel/DeviceServicesJniSupport.h"

#include "services/ReadObjectLink.h"
#include "services/WriteObjectLink.h"
#include "vostrel/JniHelperFunctions.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

// Reads and writes the links between an object of a device and a group address, each link carrying
// a serial number and a handle. Java holds the serial number as one jlong while the services use a
// byte vector, so the read converts it after the answer and the write before the request, both
// through the JNI helper. The read returns an object with all the fields of the answer, the write
// only a return code. Neither method judges the return code; it goes to Java as it came.
jobject DeviceServicesJniAdapter::readObjectLink(JNIEnv* env, jobject, jlong individualAddress, jshort objectIndex,
                                                 jint handle, jshort iterator)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::readObjectLink(JNIEnv*, _jobject*, jlong, jshort, jint, jshort)";
    jobject result = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        // Fetched before the service runs although it is first used on the answer, so a failure to
        // get it comes before the request and not after it.
        JniHelperFunctions& helper = jni();
        zs::ReadObjectLink service(servicePort);
        service.run(low16(individualAddress), low8(objectIndex), low16(handle), low8(iterator));
        logService(sig, service);
        zs::ReadObjectLink_Out out(service);
        const jlong serialNumber = helper.ConvertSerialNumberFromVector(out.getSerialNumber());
        // The flag is mapped to the JNI constants, and the return code travels inside the object,
        // so Java has to look at it even when no exception was raised.
        result = createInstance_ReadObjectLink_Out(env, out.getObjectIndex(), out.getIsSending() ? JNI_TRUE : JNI_FALSE,
                                                   serialNumber, out.getGroupAddress(), out.getHandle(),
                                                   out.getReturnCode());
    });
    return result;
}

jshort DeviceServicesJniAdapter::writeObjectLink(JNIEnv* env, jobject, jlong individualAddress, jshort objectIndex,
                                                 jboolean isSending, jboolean shouldDeleteLink, jlong serialNumber,
                                                 jint groupAddress, jint handle)
{
    static const char* const sig = "jshort DeviceServicesJniAdapter::writeObjectLink(JNIEnv*, _jobject*, jlong, jshort, "
                                   "jboolean, jboolean, jlong, jint, jint)";
    // Remains -1 when the lambda ends before the answer is read; Java then also sees the
    // exception.
    jshort returnCode = -1;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        // Converted even when shouldDeleteLink is set, because creating and deleting a link share
        // this one path and the service always receives the full set of values.
        const std::vector<unsigned char> serial = jni().ConvertSerialNumberToVector(serialNumber);
        zs::WriteObjectLink service(servicePort);
        // Java hands the group address before the handle; the service takes the handle first.
        service.run(low16(individualAddress), low8(objectIndex), isSending != 0, shouldDeleteLink != 0, low16(handle),
                    low16(groupAddress), serial);
        logService(sig, service);
        returnCode = zs::WriteObjectLink_Out(service).getReturnCode();
    });
    return returnCode;
}

jobject DeviceServicesJniAdapter::createInstance_ReadObjectLink_Out(JNIEnv* env, jshort objectIndex,
                                                                    jboolean isSending, jlong serialNumber,
                                                                    jint groupAddress, jint handle, jshort returnCode)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::createInstance_ReadObjectLink_Out(JNIEnv*, "
                                   "jshort, jboolean, jlong, jint, jint, jshort)";
    // groupAddress and handle are neighbours of the same type jint, so a swap would compile
    // unnoticed. Their order here, group address first, is the reverse of the order
    // WriteObjectLink takes.
    return buildResult(env, readObjectLinkOut, sig, objectIndex, isSending, serialNumber, groupAddress, handle,
                       returnCode);
}
