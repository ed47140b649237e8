// User memory of one device.
#include "vostrel/DeviceServicesJniSupport.h"

#include "zadode/services/UserMemoryRead.h"
#include "zadode/services/UserMemoryWrite.h"
#include "vostrel/JniHelperFunctions.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

// Reads and writes bytes in the memory of one device and returns the answer to Java as an object
// holding address, number and data. Both directions run their service inside serviceOperation,
// view the answer through the matching _Out class, turn its bytes into a Java array and end in
// createInstance_UserMemory_Out, so Java gets the same kind of object from either. The result
// stays null unless the lambda reaches its last step.
jobject DeviceServicesJniAdapter::userMemoryRead(JNIEnv* env, jobject, jlong individualAddress, jlong address,
                                                 jshort number)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::userMemoryRead(JNIEnv*, _jobject*, jlong, jlong, jshort)";
    jobject result = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        // Comes before the service is built, so a failure here ends the operation before the
        // device is asked for anything.
        requireJniHelper();
        zs::UserMemoryRead service(servicePort);
        service.run(low16(individualAddress), low32(address), low8(number));
        logService(sig, service);
        zs::UserMemoryRead_Out out(service);
        vostrel::ScopedLocalRef<jbyteArray> data(env, byteArray(env, out.getData()));
        result = createInstance_UserMemory_Out(env, static_cast<jlong>(out.getAddress()), out.getNumber(),
                                               data.get());
    });
    return result;
}

// Takes no count from Java, unlike the read: the length of the array alone says how many bytes are
// passed to the service. The number in the returned object comes from the service's answer, not
// from that length.
jobject DeviceServicesJniAdapter::userMemoryWrite(JNIEnv* env, jobject, jlong individualAddress, jlong address,
                                                  jbyteArray data)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::userMemoryWrite(JNIEnv*, _jobject*, jlong, jlong, _jbyteArray*)";
    jobject result = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        const std::vector<unsigned char> bytes = jni().ConvertByteArrayToVector(env, data);
        zs::UserMemoryWrite service(servicePort);
        service.run(low16(individualAddress), low32(address), bytes);
        logService(sig, service);
        zs::UserMemoryWrite_Out out(service);
        // Built from the bytes of the answer and not from the input array, so the returned object
        // shows what the service reports.
        vostrel::ScopedLocalRef<jbyteArray> answered(env, byteArray(env, out.getData()));
        result = createInstance_UserMemory_Out(env, static_cast<jlong>(out.getAddress()), out.getNumber(),
                                               answered.get());
    });
    return result;
}

jobject DeviceServicesJniAdapter::createInstance_UserMemory_Out(JNIEnv* env, jlong address, jshort number,
                                                                jbyteArray data)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::createInstance_UserMemory_Out(JNIEnv*, jlong, jshort, _jbyteArray*)";
    // userMemoryOut selects what is built; the three values follow in the order address, number,
    // data.
    return buildResult(env, userMemoryOut, sig, address, number, data);
}
