// Network parameters and object indexes of one device.
#include "vostrel/DeviceServicesJniSupport.h"

#include "zadode/services/NetworkParameterReadDevice.h"
#include "zadode/services/NetworkParameterWriteDevice.h"
#include "zadode/services/ObjectIndexRead.h"
#include "vostrel/JniHelperFunctions.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

// Reads and writes network parameters of one device and looks up the indexes of its objects by
// object type. Java values are narrowed to the widths the services take, byte arrays are copied
// into vectors before the service runs, and the two reads turn the answer into a Java object
// through their createInstance method. The write returns nothing, so its only sign of failure is
// the exception raised through serviceOperation. Both reads hand serviceOperation the same
// NetworkParameterRead setting, while the write uses TimeoutOnly.
jobject DeviceServicesJniAdapter::networkParameterReadDevice(JNIEnv* env, jobject, jlong individualAddress,
                                                             jint objectType, jshort propertyId, jbyteArray testInfo)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::networkParameterReadDevice(JNIEnv*, "
                                   "_jobject*, jlong, jint, jshort, _jbyteArray*)";
    jobject result = nullptr;
    serviceOperation(env, sig, NetworkParameterRead, [&] {
        requireServicePort();
        // Done ahead of the service, so an array that cannot be converted stops the operation
        // before a request is made.
        const std::vector<unsigned char> bytes = jni().ConvertByteArrayToVector(env, testInfo);
        zs::NetworkParameterReadDevice service(servicePort);
        service.run(low16(individualAddress), low16(objectType), low8(propertyId), bytes);
        logService(sig, service);
        zs::NetworkParameterReadDevice_Out out(service);
        // getTestInfoAndResult is passed on as one array; nothing here splits the test info from
        // the result, so that is left to the Java side.
        vostrel::ScopedLocalRef<jbyteArray> answered(env, byteArray(env, out.getTestInfoAndResult()));
        // Object type and property id are taken from the answer, not from the arguments, so the
        // Java object describes what was answered.
        result = createInstance_NetworkParameterReadDevice_Out(env, out.getObjectType(), out.getPropertyId(),
                                                               answered.get());
    });
    return result;
}

void DeviceServicesJniAdapter::networkParameterWriteDevice(JNIEnv* env, jobject, jlong individualAddress,
                                                           jint objectType, jshort propertyId, jbyteArray value)
{
    static const char* const sig = "void DeviceServicesJniAdapter::networkParameterWriteDevice(JNIEnv*, _jobject*, "
                                   "jlong, jint, jshort, _jbyteArray*)";
    // No result variable and no _Out view are needed here: once run returns, only the log entry is
    // left to do.
    serviceOperation(env, sig, TimeoutOnly, [&] {
        requireServicePort();
        const std::vector<unsigned char> bytes = jni().ConvertByteArrayToVector(env, value);
        zs::NetworkParameterWriteDevice service(servicePort);
        service.run(low16(individualAddress), low16(objectType), low8(propertyId), bytes);
        logService(sig, service);
    });
}

jobject DeviceServicesJniAdapter::createInstance_NetworkParameterReadDevice_Out(JNIEnv* env, jint objectType,
                                                                                jshort propertyId,
                                                                                jbyteArray testInfoAndResult)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::createInstance_NetworkParameterReadDevice_Out("
                                   "JNIEnv*, jint, jshort, _jbyteArray*)";
    // The values follow the order of the parameters. objectType is a jint because a 16-bit type
    // such as 50000 does not fit the signed jshort.
    return buildResult(env, networkParameterReadDeviceOut, sig, objectType, propertyId, testInfoAndResult);
}

jobject DeviceServicesJniAdapter::objectIndexRead(JNIEnv* env, jobject, jlong individualAddress, jint objectType,
                                                  jshort startInstance, jshort numberOfInstances)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::objectIndexRead(JNIEnv*, _jobject*, jlong, jint, jshort, jshort)";
    jobject result = nullptr;
    serviceOperation(env, sig, NetworkParameterRead, [&] {
        requireServicePort();
        // No byte array comes in from Java here, so the helper is checked explicitly, where
        // networkParameterReadDevice reaches it through jni(). Either way this happens before the
        // service runs.
        requireJniHelper();
        zs::ObjectIndexRead service(servicePort);
        // Asks for a range of instances: with startInstance 1 and numberOfInstances 3 the service
        // is given the pair 1 and 3, a start and a count, not a start and an end.
        service.run(low16(individualAddress), low16(objectType), low8(startInstance), low8(numberOfInstances));
        logService(sig, service);
        zs::ObjectIndexRead_Out out(service);
        vostrel::ScopedLocalRef<jbyteArray> indexes(env, byteArray(env, out.getObjectIndexes()));
        // The start and the count are read back from the answer, so Java should use these and not
        // its own arguments when it matches indexes to instances.
        result = createInstance_ObjectIndexRead_Out(env, out.getObjectType(), out.getStartInstance(),
                                                    out.getNumberOfInstances(), indexes.get());
    });
    return result;
}

jobject DeviceServicesJniAdapter::createInstance_ObjectIndexRead_Out(JNIEnv* env, jint objectType,
                                                                     jshort startInstance, jshort numberOfInstances,
                                                                     jbyteArray objectIndexes)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::createInstance_ObjectIndexRead_Out(JNIEnv*, "
                                   "jint, jshort, jshort, _jbyteArray*)";
    // startInstance and numberOfInstances are both jshort, so the compiler would not notice if
    // they were swapped; keep them in parameter order.
    return buildResult(env, objectIndexReadOut, sig, objectType, startInstance, numberOfInstances, objectIndexes);
}
