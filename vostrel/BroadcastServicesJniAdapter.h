#pragma once

#include "vostrel/ServicePortAdapter.h"

#include <jni.h>

#include <memory>

namespace zadode {
namespace access {
class FT12_SerialPort;
}
}  // namespace zadode

// Native side of one Java BroadcastServicesProxy: the broadcast management
// procedures (individual addresses by programming mode or serial number, a
// network parameter to all devices, the radio devices' localisation mode),
// one kit service per call on the adapter's service port, run on the calling
// Java thread. Kit failures become Java exceptions of the proxies' package.
class BroadcastServicesJniAdapter : private vostrel::ServicePortAdapter {
public:
    explicit BroadcastServicesJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~BroadcastServicesJniAdapter();

    using ServicePortAdapter::callGate;
    using ServicePortAdapter::cancelCalls;
    using ServicePortAdapter::createHelperInstances;
    using ServicePortAdapter::destroyHelperInstances;
    using ServicePortAdapter::mayTearDownOnCurrentThread;
    using ServicePortAdapter::ThrowJavaException;

    jobject individualAddressProgModeRead(JNIEnv* env, jobject proxy, jlong waitTime);
    void individualAddressProgModeWrite(JNIEnv* env, jobject proxy, jlong newIndividualAddress, jboolean checkOnlyOne,
                                        jboolean validate, jint waitTime);
    jlong individualAddressSerialNumberRead(JNIEnv* env, jobject proxy, jlong serialNumber);
    void individualAddressSerialNumberWrite(JNIEnv* env, jobject proxy, jlong serialNumber, jlong newIndividualAddress,
                                            jboolean validate);
    void networkParameterWriteBroadcast(JNIEnv* env, jobject proxy, jint objectType, jshort propertyId,
                                        jbyteArray value);
    void writeLocalisationMode(JNIEnv* env, jobject proxy, jboolean enable);
};
