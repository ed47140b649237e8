// Device descriptors and restarts of one device.
#include "vostrel/DeviceServicesJniSupport.h"

#include "zadode/services/DeviceDescriptorType0Read.h"
#include "zadode/services/DeviceDescriptorType2Read.h"
#include "zadode/services/RestartDeviceType0.h"
#include "zadode/services/RestartDeviceType1.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

// The mask version travels out through a variable captured by reference, as the work itself
// returns nothing to Java.
jlong DeviceServicesJniAdapter::deviceDescriptorType0Read(JNIEnv* env, jlong individualAddress)
{
    static const char* const sig = "jlong DeviceServicesJniAdapter::deviceDescriptorType0Read(JNIEnv*, jlong)";
    jlong maskVersion = 0; // also the value after a raised exception
    serviceOperation(env, sig, TimeoutOnly, [&] {
        // Checked inside the work so that a missing port is caught there and becomes a Java
        // exception; a C++ exception must not leave a native method.
        requireServicePort();
        zs::DeviceDescriptorType0Read service(servicePort);
        service.run(low16(individualAddress));
        // Comes after run, so a request that throws leaves no information line and no result is
        // read from it.
        logService(sig, service);
        maskVersion = zs::DeviceDescriptorType0Read_Out(service).getMaskVersion();
    });
    return maskVersion;
}

// Null means that a Java exception was raised, either by the request or while the result object
// was being built.
jobject DeviceServicesJniAdapter::deviceDescriptorType2Read(JNIEnv* env, jobject, jlong individualAddress)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::deviceDescriptorType2Read(JNIEnv*, _jobject*, jlong)";
    jobject result = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        zs::DeviceDescriptorType2Read service(servicePort);
        service.run(low16(individualAddress));
        logService(sig, service);
        zs::DeviceDescriptorType2Read_Out out(service);
        // The channel values go in as count and code pairs, from A to D. All twelve arguments are
        // plain jint, so a swapped pair would compile and reach Java unnoticed.
        result = createInstance_DeviceDescriptorType2Read_Out(
            env, out.getManufacturer(), out.getApplicationId(), out.getApplicationVersion(),
            out.getManagementProfile(), out.getChannelCountA(), out.getChannelCodeA(), out.getChannelCountB(),
            out.getChannelCodeB(), out.getChannelCountC(), out.getChannelCodeC(), out.getChannelCountD(),
            out.getChannelCodeD());
    });
    return result;
}

jobject DeviceServicesJniAdapter::createInstance_DeviceDescriptorType2Read_Out(
    JNIEnv* env, jint manufacturer, jint applicationId, jint applicationVersion, jint managementProfile,
    jint channelCountA, jint channelCodeA, jint channelCountB, jint channelCodeB, jint channelCountC,
    jint channelCodeC, jint channelCountD, jint channelCodeD)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::createInstance_DeviceDescriptorType2Read_Out(JNIEnv*, jint, jint, jint, "
        "jint, jint, jint, jint, jint, jint, jint, jint, jint)";
    return buildResult(env, deviceDescriptorType2ReadOut, sig, manufacturer, applicationId, applicationVersion,
                       managementProfile, channelCountA, channelCodeA, channelCountB, channelCodeB, channelCountC,
                       channelCodeC, channelCountD, channelCodeD);
}

// There is no result value, so Java recognises success by the absence of an exception.
void DeviceServicesJniAdapter::restartDeviceType0(JNIEnv* env, jobject, jlong individualAddress)
{
    static const char* const sig = "void DeviceServicesJniAdapter::restartDeviceType0(JNIEnv*, _jobject*, jlong)";
    serviceOperation(env, sig, TimeoutOnly, [&] {
        requireServicePort();
        zs::RestartDeviceType0 service(servicePort);
        service.run(low16(individualAddress));
        logService(sig, service);
    });
}

// Erase code and channel number are each cut down by low8 before they are sent, so the jshort
// range is not available to callers.
jobject DeviceServicesJniAdapter::restartDeviceType1(JNIEnv* env, jobject, jlong individualAddress, jshort eraseCode,
                                                     jshort channelNumber)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::restartDeviceType1(JNIEnv*, _jobject*, jlong, jshort, jshort)";
    jobject result = nullptr;
    serviceOperation(env, sig, MasterReset, [&] {
        requireServicePort();
        zs::RestartDeviceType1 service(servicePort);
        service.run(low16(individualAddress), low8(eraseCode), low8(channelNumber));
        logService(sig, service);
        zs::RestartDeviceType1_Out out(service);
        // The error code from the answer is passed to Java as data and is not turned into an
        // exception here, so the Java side has to look at it even when the call returns normally.
        result = createInstance_RestartDeviceType1_Out(env, out.getErrorCode(), out.getProcessTime());
    });
    return result;
}

// The parameter order follows the descriptor "(SI)V"; changing a type or the order here means
// changing the constructor's table entry and the Java class too.
jobject DeviceServicesJniAdapter::createInstance_RestartDeviceType1_Out(JNIEnv* env, jshort errorCode,
                                                                        jint processTime)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::createInstance_RestartDeviceType1_Out(JNIEnv*, jshort, jint)";
    return buildResult(env, restartDeviceType1Out, sig, errorCode, processTime);
}
