#pragma once

#include "vostrel/ServicePortAdapter.h"

#include <jni.h>

#include <memory>
#include <mutex>

namespace zadode {
namespace access {
class FT12_SerialPort;
}
}  // namespace zadode

// Native side of one Java SystemBroadcastServicesProxy: the KNX RF management
// procedures by system broadcast (RF domain addresses by programming mode, by
// serial number or selectively, network parameters, the discovery of devices
// just powered), one kit service per call on the adapter's service port, run
// on the calling Java thread. Results are built as DomainAddressReadServices_Out
// and NetworkParameter_Out objects; kit failures become Java exceptions of the
// proxies' package.
//
// The two result classes and their constructors are looked up at first use
// and kept, as global references, until destroyHelperInstances.
class SystemBroadcastServicesJniAdapter : private vostrel::ServicePortAdapter {
public:
    explicit SystemBroadcastServicesJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~SystemBroadcastServicesJniAdapter();

    using ServicePortAdapter::callGate;
    using ServicePortAdapter::cancelCalls;
    using ServicePortAdapter::createHelperInstances;
    using ServicePortAdapter::mayTearDownOnCurrentThread;
    using ServicePortAdapter::ThrowJavaException;
    // Drops the cached result classes, then the helper.
    virtual void destroyHelperInstances(JNIEnv* env) override;

    // Single devices, by serial number or by system broadcast.
    void domainAddressSerialNumberWrite(JNIEnv* env, jobject proxy, jlong serialNumber, jlong domainAddress,
                                        jboolean validate);
    jobject domainAddressSerialNumberRead(JNIEnv* env, jobject proxy, jlong serialNumber);
    jobject networkParameterWrite(JNIEnv* env, jobject proxy, jint objectType, jshort propertyId, jbyteArray value);
    jobject networkParameterRead(JNIEnv* env, jobject proxy, jint objectType, jshort propertyId, jbyteArray testInfo);

    // Collecting every answer during a wait time.
    jobject domainAddressProgModeRead(JNIEnv* env, jobject proxy, jint waitTime);
    void domainAddressProgModeWrite(JNIEnv* env, jobject proxy, jlong domainAddress, jboolean checkOnlyOne,
                                    jboolean validate, jint waitTime);
    jobject domainAddressSelectiveRead(JNIEnv* env, jobject proxy, jshort type, jlong startDomainAddress,
                                       jlong endDomainAddress, jint waitTime);
    jobject findJustPoweredDevices(JNIEnv* env, jobject proxy, int waitTime);

    // Result objects (local references), or null: a missing class or
    // constructor raises SystemBroadcastServiceFailedException, a Java
    // constructor that throws is logged and cleared.
    jobject createInstance_DomainAddressReadServices_Out(JNIEnv* env, jlong serialNumber, jlong domainAddress,
                                                         jlong individualAddress);
    jobject createInstance_NetworkParameter_Out(JNIEnv* env, jint objectType, jshort propertyId, jbyteArray data);

private:
    struct ResultClass;
    template <typename... Args>
    jobject createResult(JNIEnv* env, const ResultClass& texts, jclass& cls, jmethodID& constructor, Args... args);
    template <typename Service, typename Out, typename Run>
    jobject collect(JNIEnv* env, const char* signature, const char* outputCheckText, Run&& run);
    template <typename Service, typename Out>
    jobject networkParameter(JNIEnv* env, const char* signature, jint objectType, jshort propertyId,
                             jbyteArray bytes);

    // Guards the four cached items: calls on other threads may fill them at once.
    std::mutex cacheMutex;
    jclass domainAddressReadServicesOutClass;
    jmethodID domainAddressReadServicesOutConstructor;
    jclass networkParameterOutClass;
    jmethodID networkParameterOutConstructor;
};
