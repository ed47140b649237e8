#pragma once

#include <jni.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <Poco/Exception.h>

#include "vostrel/AdapterOperation.h"
#include "vostrel/BaseJniAdapter.h"
#include "zadode/utility/CallGate.h"
#include "zadode/utility/PropertyCollection.h"

class JniHelperFunctions;

namespace zadode {
namespace access {
class FT12_SerialPort;
}
namespace services {
class ServicePort;
class LocalisationReport;
}
}

// Native side of one Java DeviceServicesProxy: runs the kit's device-management services
// and the system's own extension services for one addressed device on a service port of its
// own over the shared serial port, turns their results into Java values and objects and
// their failures into Java exceptions, relays localisation reports to Java and collects the
// serial numbers of unconfigured devices.
//
// Ownership: the adapter owns its service port, its JNI helper, the Java class cache and at
// most one localisation report; it shares the serial port by reference count. The Java
// references are released by destroyHelperInstances, which must run before the adapter is
// deleted.
//
// Threads: every operation runs on the calling Java thread and blocks it for the request;
// the localisation-report callback runs on the kit's signal thread. Every native call is
// admitted through the call gate, so destroyInstance never frees the adapter under a running
// call; the report's callback passes a gate of its own, which the tear-down closes before the
// JNI references go.
class DeviceServicesJniAdapter : private BaseJniAdapter
{
public:
    explicit DeviceServicesJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~DeviceServicesJniAdapter();

    std::shared_ptr<zadode::services::ServicePort> CreateServicePort(
        std::shared_ptr<zadode::access::FT12_SerialPort> port);
    bool createHelperInstances(JNIEnv* env, jobject proxy);
    void destroyHelperInstances(JNIEnv* env);

    // prettyFunction + ": " + message + " ErrorCode (0x<hex>)" and, for the service codes
    // 8193..12287, " = " and the code's name; then a line end.
    std::string createExceptionMessageStringWithErrorCode(std::string prettyFunction, std::string message,
                                                          int errorCode);
    virtual void ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message, int errorCode,
                                    const char* javaClassName) override;

    // Properties.
    jobject propertyValueRead(JNIEnv* env, jobject proxy, jlong individualAddress, jshort objectIndex,
                              jshort propertyId, jshort numberOfElements, jshort startIndex);
    jobject propertyValueWrite(JNIEnv* env, jobject proxy, jlong individualAddress, jshort objectIndex,
                               jshort propertyId, jshort numberOfElements, jshort startIndex, jbyteArray data);
    jobject propertyDescriptionRead(JNIEnv* env, jobject proxy, jlong individualAddress, jshort objectIndex,
                                    jshort propertyId, jshort propertyIndex);
    jobject createInstance_PropertyValue_Out(JNIEnv* env, jshort objectIndex, jshort propertyId,
                                             jshort numberOfElements, jshort startIndex, jbyteArray data);
    jobject createInstance_PropertyDescriptionRead_Out(JNIEnv* env, jshort objectIndex, jshort propertyId,
                                                       jshort propertyIndex, jboolean writeEnabled, jshort type,
                                                       jshort maxNumberOfElements, jshort readLevel,
                                                       jshort writeLevel);

    // User memory.
    jobject userMemoryRead(JNIEnv* env, jobject proxy, jlong individualAddress, jlong address, jshort number);
    jobject userMemoryWrite(JNIEnv* env, jobject proxy, jlong individualAddress, jlong address, jbyteArray data);
    jobject createInstance_UserMemory_Out(JNIEnv* env, jlong address, jshort number, jbyteArray data);

    // Function properties.
    jobject functionPropertyCommand(JNIEnv* env, jobject proxy, jlong individualAddress, jshort objectIndex,
                                    jshort propertyId, jbyteArray data);
    jobject functionPropertyStateRead(JNIEnv* env, jobject proxy, jlong individualAddress, jshort objectIndex,
                                      jshort propertyId, jbyteArray data);
    jobject createInstance_FunctionProperty_Out(JNIEnv* env, jshort returnCode, jshort objectIndex, jbyteArray data);

    // Network parameters and object indexes.
    jobject networkParameterReadDevice(JNIEnv* env, jobject proxy, jlong individualAddress, jint objectType,
                                       jshort propertyId, jbyteArray testInfo);
    void networkParameterWriteDevice(JNIEnv* env, jobject proxy, jlong individualAddress, jint objectType,
                                     jshort propertyId, jbyteArray value);
    jobject createInstance_NetworkParameterReadDevice_Out(JNIEnv* env, jint objectType, jshort propertyId,
                                                          jbyteArray testInfoAndResult);
    jobject objectIndexRead(JNIEnv* env, jobject proxy, jlong individualAddress, jint objectType,
                            jshort startInstance, jshort numberOfInstances);
    jobject createInstance_ObjectIndexRead_Out(JNIEnv* env, jint objectType, jshort startInstance,
                                               jshort numberOfInstances, jbyteArray objectIndexes);

    // Device descriptors.
    jlong deviceDescriptorType0Read(JNIEnv* env, jlong individualAddress);
    jobject deviceDescriptorType2Read(JNIEnv* env, jobject proxy, jlong individualAddress);
    jobject createInstance_DeviceDescriptorType2Read_Out(JNIEnv* env, jint manufacturer, jint applicationId,
                                                         jint applicationVersion, jint managementProfile,
                                                         jint channelCountA, jint channelCodeA, jint channelCountB,
                                                         jint channelCodeB, jint channelCountC, jint channelCodeC,
                                                         jint channelCountD, jint channelCodeD);

    // Restart.
    void restartDeviceType0(JNIEnv* env, jobject proxy, jlong individualAddress);
    jobject restartDeviceType1(JNIEnv* env, jobject proxy, jlong individualAddress, jshort eraseCode,
                               jshort channelNumber);
    jobject createInstance_RestartDeviceType1_Out(JNIEnv* env, jshort errorCode, jint processTime);

    // Programming mode, download counter, keys.
    jboolean readProgMode(JNIEnv* env, jobject proxy, jlong individualAddress);
    void switchProgMode(JNIEnv* env, jobject proxy, jlong individualAddress, jboolean on);
    jint readDownloadCounter(JNIEnv* env, jobject proxy, jlong individualAddress);
    jshort authorizeRequest(JNIEnv* env, jobject proxy, jlong individualAddress, jlong key);
    jshort keyWrite(JNIEnv* env, jobject proxy, jlong individualAddress, jshort level, jlong key);

    // Object links.
    jobject readObjectLink(JNIEnv* env, jobject proxy, jlong individualAddress, jshort objectIndex, jint handle,
                           jshort iterator);
    jshort writeObjectLink(JNIEnv* env, jobject proxy, jlong individualAddress, jshort objectIndex,
                           jboolean isSending, jboolean shouldDeleteLink, jlong serialNumber, jint groupAddress,
                           jint handle);
    jobject createInstance_ReadObjectLink_Out(JNIEnv* env, jshort objectIndex, jboolean isSending,
                                              jlong serialNumber, jint groupAddress, jint handle, jshort returnCode);

    // Localisation.
    void sendLocalisationCommandDevice(JNIEnv* env, jobject proxy, jlong individualAddress,
                                       jboolean disablePhysicalAction, jboolean start, jint channel);
    void connectLocalisationReportEventSignal(JNIEnv* env, jobject proxy);
    void disconnectLocalisationReportEventSignal(JNIEnv* env, jobject proxy);
    // The report's callback, on the kit's signal thread.
    void onLocalisationReport(unsigned short individualAddress, unsigned short channel);
    // Ends a connected report for good: no callback reaches Java once it returns (except the
    // one that calls it), and a failed switch-off is logged, not raised. Part of the
    // tear-down; destroyInstance runs it once no other call is inside the adapter.
    void endLocalisationReport();

    // Unconfigured radio devices: their serial numbers, as an ArrayList of Long.
    jobject findUnconfiguredDevices(JNIEnv* env, jobject proxy, jint waitTime);

    // Tear-down. Every native call holds a pass of this gate while it runs.
    std::shared_ptr<zadode::utility::CallGate> callGate() const { return gate; }
    // Part of the tear-down, once the gate is closed: closes the service port, so the
    // unconfigured-device search in its wait time ends now with OperationCancelledException
    // (the RF domain address written back); a single request runs out its time-out.
    void cancelCalls();
    // Whether destroyInstance may run on the calling thread: not on the kit's signal thread or
    // another thread of the library, and not inside a call of this adapter (a Java method that
    // a native call runs), where the tear-down would wait for itself.
    bool mayTearDownOnCurrentThread() const;

    // One entry of the Java class cache: a result class and its constructor.
    struct ResultClass
    {
        const char* className;
        const char* descriptor;
        const char* classNotFound;
        const char* constructorNotFound;
        jclass classReference;
        jmethodID constructor;
    };

    // A new result object (local reference), or null after a raised Java exception: class
    // or constructor not found, or a constructor that threw. Every builder runs it with its
    // cache entry.
    template <typename... Args>
    jobject buildResult(JNIEnv* env, ResultClass& entry, const char* signature, Args... args);

private:
    void requireServicePort() const;
    void requireJniHelper() const;
    JniHelperFunctions& jni() const;
    // The information line of an operation: its signature text and the service's properties
    // (keys are masked by the services themselves).
    void logService(const char* signature, const zadode::utility::PropertyCollection& service);
    // A new Java byte array of the bytes; Poco::NullPointerException when none can be made.
    jbyteArray byteArray(JNIEnv* env, const std::vector<unsigned char>& bytes);

    // Runs the work of one operation inside its catch: a POCO exception becomes the Java
    // exception of the first row of the catch list it matches, by default
    // DeviceServiceFailedException. Returns whether the work ran to its end.
    template <typename Work>
    bool serviceOperation(JNIEnv* env, const char* signature,
                          std::initializer_list<vostrel::MappedException> catchList, Work&& work);

    // A new result object (local reference), or null after a raised Java exception: class
    // or constructor not found, or a constructor that threw.
    template <typename Service, typename View>
    jobject functionProperty(JNIEnv* env, const char* signature, jlong individualAddress, jshort objectIndex,
                             jshort propertyId, jbyteArray data);

    std::shared_ptr<zadode::services::ServicePort> servicePort;
    JniHelperFunctions* jniHelper;
    // The connected report, and the gate its callback passes to reach Java. The mutex serialises
    // connecting (held until the report is connected and stored) with taking the report out of
    // the field and putting it back, never a disconnect: a disconnect may wait for the signal
    // thread, which may be waiting for this very lock.
    std::unique_ptr<zadode::services::LocalisationReport> localisationReport;
    std::shared_ptr<zadode::utility::CallGate> reportGate;
    std::mutex reportMutex;
    std::shared_ptr<zadode::access::FT12_SerialPort> serialPort;
    JavaVM* javaVM;
    jobject proxyReference;

    ResultClass propertyValueOut;
    std::atomic<jmethodID> onLocalisationReportMethod;
    ResultClass deviceDescriptorType2ReadOut;
    ResultClass functionPropertyOut;
    ResultClass propertyDescriptionReadOut;
    ResultClass restartDeviceType1Out;
    ResultClass userMemoryOut;
    ResultClass networkParameterReadDeviceOut;
    ResultClass readObjectLinkOut;
    ResultClass objectIndexReadOut;

    // Guards the fills of the class cache against a concurrent tear-down of it.
    std::mutex cacheMutex;
    std::shared_ptr<zadode::utility::CallGate> gate;

    DeviceServicesJniAdapter(const DeviceServicesJniAdapter&) = delete;
    DeviceServicesJniAdapter& operator=(const DeviceServicesJniAdapter&) = delete;
};
