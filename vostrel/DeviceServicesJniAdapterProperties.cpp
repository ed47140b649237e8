// Property values and descriptions of one device.
#include "vostrel/DeviceServicesJniSupport.h"

#include "zadode/services/PropertyDescriptionRead.h"
#include "zadode/services/PropertyValueRead.h"
#include "zadode/services/PropertyValueWrite.h"
#include "vostrel/JniHelperFunctions.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

// Reads and writes property values of one device and reads property descriptions. The value read
// and the value write share one result form, built by createInstance_PropertyValue_Out from the
// answer, while the description has a result of its own made of plain values. In each operation
// the checks and the input conversion come first, then the service runs and is logged, and only
// then is its _Out view read and the Java object created. A failure on the way leaves the result
// null.
jobject DeviceServicesJniAdapter::propertyValueRead(JNIEnv* env, jobject, jlong individualAddress,
                                                    jshort objectIndex, jshort propertyId, jshort numberOfElements,
                                                    jshort startIndex)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::propertyValueRead(JNIEnv*, _jobject*, jlong, "
                                   "jshort, jshort, jshort, jshort)";
    jobject result = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        // The read has no input array and so no call to jni() that would check the helper on the
        // way; checking it here keeps a failure ahead of the request.
        requireJniHelper();
        zs::PropertyValueRead service(servicePort);
        service.run(low16(individualAddress), low8(objectIndex), low8(propertyId), low8(numberOfElements),
                    low16(startIndex));
        logService(sig, service);
        zs::PropertyValueRead_Out out(service);
        vostrel::ScopedLocalRef<jbyteArray> data(env, byteArray(env, out.getData()));
        // The cast fits the start index to the jshort of the Java side. Values up to 32767 keep
        // their number, while 40000 would arrive as -25536, which Java can turn back with a mask
        // of 0xFFFF.
        result = createInstance_PropertyValue_Out(env, out.getObjectIndex(), out.getPropertyId(),
                                                  out.getNumberOfElements(),
                                                  static_cast<jshort>(out.getStartIndex()), data.get());
    });
    return result;
}

// numberOfElements and the length of data are handed to the service separately. This method does
// not compare them: an element may be wider than one byte, so 2 elements of 2 bytes go with an
// array of 4 bytes.
jobject DeviceServicesJniAdapter::propertyValueWrite(JNIEnv* env, jobject, jlong individualAddress,
                                                     jshort objectIndex, jshort propertyId,
                                                     jshort numberOfElements, jshort startIndex, jbyteArray data)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::propertyValueWrite(JNIEnv*, _jobject*, jlong, "
                                   "jshort, jshort, jshort, jshort, _jbyteArray*)";
    jobject result = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        const std::vector<unsigned char> bytes = jni().ConvertByteArrayToVector(env, data);
        zs::PropertyValueWrite service(servicePort);
        service.run(low16(individualAddress), low8(objectIndex), low8(propertyId), low8(numberOfElements),
                    low16(startIndex), bytes);
        logService(sig, service);
        zs::PropertyValueWrite_Out out(service);
        // These are the bytes of the answer, not a copy of the input, so the caller can compare
        // them with what it wanted to write. The reference lives to the end of the lambda, past
        // the creation of the result that uses the array.
        vostrel::ScopedLocalRef<jbyteArray> answered(env, byteArray(env, out.getData()));
        result = createInstance_PropertyValue_Out(env, out.getObjectIndex(), out.getPropertyId(),
                                                  out.getNumberOfElements(),
                                                  static_cast<jshort>(out.getStartIndex()), answered.get());
    });
    return result;
}

jobject DeviceServicesJniAdapter::propertyDescriptionRead(JNIEnv* env, jobject, jlong individualAddress,
                                                          jshort objectIndex, jshort propertyId,
                                                          jshort propertyIndex)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::propertyDescriptionRead(JNIEnv*, _jobject*, "
                                   "jlong, jshort, jshort, jshort)";
    jobject result = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        zs::PropertyDescriptionRead service(servicePort);
        // Property id and property index are both passed on as Java gave them; nothing here
        // chooses between the two.
        service.run(low16(individualAddress), low8(objectIndex), low8(propertyId), low8(propertyIndex));
        logService(sig, service);
        zs::PropertyDescriptionRead_Out out(service);
        // This answer holds only numbers and a flag, so no Java byte array has to be created and
        // kept alive as in the value methods.
        result = createInstance_PropertyDescriptionRead_Out(
            env, out.getObjectIndex(), out.getPropertyId(), out.getPropertyIndex(),
            out.getWriteEnabled() ? JNI_TRUE : JNI_FALSE, out.getType(),
            static_cast<jshort>(out.getMaxNumberOfElements()), out.getReadLevel(), out.getWriteLevel());
    });
    return result;
}

jobject DeviceServicesJniAdapter::createInstance_PropertyValue_Out(JNIEnv* env, jshort objectIndex,
                                                                   jshort propertyId, jshort numberOfElements,
                                                                   jshort startIndex, jbyteArray data)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::createInstance_PropertyValue_Out(JNIEnv*, "
                                   "jshort, jshort, jshort, jshort, _jbyteArray*)";
    // The first four values are all jshort, so the compiler cannot catch a changed order. They
    // must stay object index, property id, number of elements, start index, as both value methods
    // pass them.
    return buildResult(env, propertyValueOut, sig, objectIndex, propertyId, numberOfElements, startIndex, data);
}

jobject DeviceServicesJniAdapter::createInstance_PropertyDescriptionRead_Out(
    JNIEnv* env, jshort objectIndex, jshort propertyId, jshort propertyIndex, jboolean writeEnabled, jshort type,
    jshort maxNumberOfElements, jshort readLevel, jshort writeLevel)
{
    static const char* const sig =
        "_jobject* DeviceServicesJniAdapter::createInstance_PropertyDescriptionRead_Out(JNIEnv*, jshort, jshort, "
        "jshort, jboolean, jshort, jshort, jshort, jshort)";
    // writeEnabled stands between the index and the type, and readLevel comes before writeLevel.
    // The two levels share the type jshort, so exchanging them would compile and quietly give Java
    // the wrong access levels.
    return buildResult(env, propertyDescriptionReadOut, sig, objectIndex, propertyId, propertyIndex, writeEnabled,
                       type, maxNumberOfElements, readLevel, writeLevel);
}
