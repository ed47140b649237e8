// Function property commands and state reads of one device.
#include "vostrel/DeviceServicesJniSupport.h"

#include "zadode/services/FunctionPropertyCommand.h"
#include "zadode/services/FunctionPropertyStateRead.h"
#include "vostrel/JniHelperFunctions.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

// Both services take the same inputs and give the same view; only the request differs.
template <typename Service, typename View>
jobject DeviceServicesJniAdapter::functionProperty(JNIEnv* env, const char* signature, jlong individualAddress,
                                                   jshort objectIndex, jshort propertyId, jbyteArray data)
{
    // Captured by reference and set as the last step of the lambda, so an exception in any earlier
    // step leaves null to be returned.
    jobject result = nullptr;
    serviceOperation(env, signature, AnswerChecks, [&] {
        requireServicePort();
        // Copied out of the Java array before the service exists, so a conversion that throws ends
        // the operation before any request is made.
        const std::vector<unsigned char> bytes = jni().ConvertByteArrayToVector(env, data);
        Service service(servicePort);
        service.run(low16(individualAddress), low8(objectIndex), low8(propertyId), bytes);
        // Uses the signature handed in by the caller, so the log names the command or the state
        // read and not this shared template.
        logService(signature, service);
        // The view is built after run, when there is an answer to read. The service is declared
        // first and therefore destroyed last, so it outlives the view.
        View out(service);
        // The scoped reference must stay alive until the result object has been built from the
        // array. The result itself is held as a plain jobject, since it has to outlive the lambda
        // and go back to Java.
        vostrel::ScopedLocalRef<jbyteArray> answered(env, byteArray(env, out.getData()));
        result = createInstance_FunctionProperty_Out(env, out.getReturnCode(), out.getObjectIndex(), answered.get());
    });
    return result;
}

jobject DeviceServicesJniAdapter::functionPropertyCommand(JNIEnv* env, jobject, jlong individualAddress,
                                                          jshort objectIndex, jshort propertyId, jbyteArray data)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::functionPropertyCommand(JNIEnv*, _jobject*, "
                                   "jlong, jshort, jshort, _jbyteArray*)";
    // This call and the one in functionPropertyStateRead instantiate the template, whose body is
    // visible in this source file only. A Service must be given with its own _Out type, because
    // the view is constructed from that service.
    return functionProperty<zs::FunctionPropertyCommand, zs::FunctionPropertyCommand_Out>(
        env, sig, individualAddress, objectIndex, propertyId, data);
}

jobject DeviceServicesJniAdapter::functionPropertyStateRead(JNIEnv* env, jobject, jlong individualAddress,
                                                            jshort objectIndex, jshort propertyId, jbyteArray data)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::functionPropertyStateRead(JNIEnv*, _jobject*, "
                                   "jlong, jshort, jshort, _jbyteArray*)";
    return functionProperty<zs::FunctionPropertyStateRead, zs::FunctionPropertyStateRead_Out>(
        env, sig, individualAddress, objectIndex, propertyId, data);
}

jobject DeviceServicesJniAdapter::createInstance_FunctionProperty_Out(JNIEnv* env, jshort returnCode,
                                                                      jshort objectIndex, jbyteArray data)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::createInstance_FunctionProperty_Out(JNIEnv*, "
                                   "jshort, jshort, _jbyteArray*)";
    // returnCode and objectIndex are both jshort, so swapping them would still compile and only
    // show up as wrong values in the Java object.
    return buildResult(env, functionPropertyOut, sig, returnCode, objectIndex, data);
}
