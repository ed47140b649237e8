#pragma once

// The native side of one Java DeviceMonitorProxy: a device monitor on the
// shared serial port, the table operations Java runs on it (get, has,
// remove, clear, keys), the conversions between its records and the Java
// classes ExtendedAddress and DeviceMonitorInfo, and the device-info and
// battery-status events.
//
// Ownership: the adapter owns its monitor and JNI helper and holds no share
// of the port; only the monitor's subscription ties it to the port. The
// Java references are global references released by
// destroyHelperInstances, which runs before the adapter is deleted.
//
// Threads and locks: the operations run on the calling Java threads; the
// monitor's callback onDeviceInfo runs on the port's signal thread. Lock
// order: eventLock, then the monitor's recordMutex; eventLock is never held
// while Java or the monitor's callback runs, so Java handlers may call every
// operation of the proxy. Every native call and every callback runs inside a
// pass of the call gate; the tear-down closes it, removes the callback and
// the subscription and waits for the passes of other threads before it
// releases anything, so no event reaches Java after destroyInstance.

#include "access/DeviceMonitor.h"
#include "vostrel/BaseJniAdapter.h"
#include "zadode/utility/CallGate.h"

#include <Poco/RWLock.h>

#include <jni.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class JniHelperFunctions;

namespace zadode {
namespace access {
class FT12_SerialPort;
}
}  // namespace zadode

class DeviceMonitorJniAdapter : private BaseJniAdapter {
public:
    typedef zadode::access::DeviceMonitor::Key MonitorKey;

    explicit DeviceMonitorJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~DeviceMonitorJniAdapter();

    bool createHelperInstances(JNIEnv* env, jobject proxy, jobject extendedAddress, jobject deviceMonitorInfo);
    void destroyHelperInstances(JNIEnv* env);

    // Table operations.
    jobject get(JNIEnv* env, jobject proxy, jobject extendedAddress);
    jboolean has(JNIEnv* env, jobject proxy, jobject extendedAddress);
    void remove(JNIEnv* env, jobject proxy, jobject extendedAddress);
    void clear(JNIEnv* env, jobject proxy);
    jobject keys(JNIEnv* env, jobject proxy);

    // Java ExtendedAddress to the monitor's key. Logs and raises
    // Poco::NullPointerException for a null or unreadable object; a serial
    // number of 0 is the key without serial octets.
    MonitorKey convertToExtendedAddress(JNIEnv* env, jobject extendedAddress);
    // New Java value objects (local references), or null after logging.
    jobject createInstance_ExtendedAddress(JNIEnv* env, jlong individualAddress, jlong serialNumber);
    jobject createInstance_DeviceMonitorInfo(JNIEnv* env, jlong indCount, jbyte signalStrength,
                                             jbyte rfIntSignalStrength, jbyte batteryStatus,
                                             jbyte rfTransmitterType);

    // Events.
    void connectDeviceInfoEventSignal(JNIEnv* env, jobject proxy, jint every);
    void disconnectDeviceInfoEventSignal(JNIEnv* env, jobject proxy);
    void registerBatteryStatusChangedEvent(JNIEnv* env, jobject proxy, jlong serialNumber, jbyte batteryStatus);
    void unregisterBatteryStatusChangedEvent(JNIEnv* env, jobject proxy, jlong serialNumber);
    // The monitor's callback, once per counted frame while an event is wanted.
    void onDeviceInfo(const MonitorKey& key, const zadode::access::DeviceMonitorInfo& info);

    void ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message, int errorCode,
                            const char* javaClassName) override;

    // Tear-down. The dispatcher admits every native call through the gate.
    std::shared_ptr<zadode::utility::CallGate> callGate() const { return gate; }
    // False inside a callback of the library (a Java handler of this
    // adapter's events among them): the tear-down would wait for itself.
    bool mayTearDownOnCurrentThread() const;
    // After the gate is closed and the running calls and callbacks have left:
    // takes the callback and the subscription off the monitor.
    void bringToRest();

private:
    // Installs onDeviceInfo with period 1, or removes the callback; under
    // eventLock for writing.
    void installCallback();
    void removeCallback();
    void requireMonitor() const;
    jclass extendedAddressClassLocked(JNIEnv* env);
    jclass deviceMonitorInfoClassLocked(JNIEnv* env);
    // The constructor id of a value class, cached in `cache`.
    static jmethodID constructorLocked(JNIEnv* env, jclass cls, jmethodID& cache, const char* signature,
                                       const char* notFoundText);
    // The new object, or null after logging, describing and clearing what NewObject raised.
    static jobject checkedNewObject(JNIEnv* env, const char* signature, jobject object);

    zadode::access::DeviceMonitor* deviceMonitor;
    JniHelperFunctions* jniHelperFunctions;
    std::atomic<JavaVM*> javaVM;
    std::atomic<jobject> deviceMonitorProxyRef;
    jobject extendedAddressTemplate;
    jobject deviceMonitorInfoTemplate;
    std::atomic<jmethodID> onDeviceInfoMethodId;
    std::atomic<jmethodID> onBatteryStatusChangedMethodId;
    jclass extendedAddressClass;
    jmethodID extendedAddressCtorId;
    jmethodID getIndividualAddressMethodId;
    jmethodID getSerialNumberMethodId;
    jclass deviceMonitorInfoClass;
    jmethodID deviceMonitorInfoCtorId;
    std::map<std::vector<unsigned char>, unsigned char> batteryWatch;
    Poco::RWLock eventLock;
    bool deviceInfoConnected;
    int deviceInfoEvery;

    // Guards the lazily filled class references and method ids above, which
    // a Java thread and the signal thread may need first at the same time.
    // Held only around the lookups, never across a call into Java.
    std::mutex cacheMutex;
    // Shared with the monitor's callback, so a late callback meets a closed
    // gate, never a freed one.
    std::shared_ptr<zadode::utility::CallGate> gate;
};
