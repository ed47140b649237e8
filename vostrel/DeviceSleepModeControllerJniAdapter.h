#pragma once

#include <jni.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <Poco/Mutex.h>
#include <Poco/RWLock.h>
#include <boost/signals2.hpp>

#include "vostrel/BaseJniAdapter.h"
#include "zadode/utility/CallGate.h"

class CyclicCallback;
class JniHelperFunctions;

namespace Poco {
class Thread;
}
namespace zadode {
namespace access {
class FT12_SerialPort;
class TelegramPacket;
}
namespace connector {
class AbstractPacket;
}
namespace services {
class ServicePort;
}
}  // namespace zadode

// A device's 6-octet KNX serial number, most significant octet first.
typedef std::vector<unsigned char> VectorSerialNumber;
// Serial numbers a walk of the heart-beat cycle does not return again.
typedef std::set<VectorSerialNumber> SkipList;

// One device of the sleep-mode controller.
struct DeviceData {
    VectorSerialNumber serialNumber;
    unsigned short individualAddress = 0;
    unsigned char objectIndex = 0xFF;
    bool heartBeatAlreadyAttempted = false;
    bool sleepModeSupported = true;
    bool heartBeatModeEnabled = false;
};

// Native side of one Java DeviceSleepModeControllerProxy: takes registered KNX RF devices out
// of their sleep mode with the maker's standby and heart-beat telegrams (interface object type
// 50001, property 72), pings permanently powered devices, drives the localisation mode of the
// devices Java lists, and tells Java through three callbacks.
//
// Ownership: the adapter shares the serial port and its service port, and owns its JNI helper,
// the heart-beat runnable and thread, and all its containers. The Java references are global
// references released by destroyHelperInstances, after the adapter has been brought to rest.
//
// Threads: Java threads run the registry, localisation and heart-beat operations; the kit's
// signal thread runs onRxPacket (while the receive slot is connected); the heart-beat thread
// "DeviceSleepModeController-CyclicCallback" runs the cycles. The receive slot and every cycle
// pass through callbackGate, so that bringToRest waits for them and no callback reaches Java
// afterwards; the natives pass through nativeGate.
//
// Locks, in this order: heartBeatMutex, localisationLock, devicesLock, pingListLock. catchLock,
// sendMutex, callbackMutex, slotMutex and cycleStopMutex are leaves. No adapter lock is held
// while a telegram is sent and awaited or while Java runs, except localisationLock (held for
// writing around the localisation report, so that the listing and the report stay one step).
// heartBeatMutex is held only while a start or a stop reads and changes the heart beat's
// fields, never across a join, a send or a call into Java.
//
// With the port's transmit thread running, a stop and a tear-down wait at most for the
// exchange under way: the cycle's kit requests go through a service port of the heart beat
// that the stop closes, the cycle's own frames give up at the stop, and the five standby-off
// broadcasts go through a queue-only service port (queued once, sent at the thread's pace).
// The receive path's localisation telegram goes through that queue-only port as well, so the
// signal thread waits for no pause and Java's report stands for a telegram that goes out. A
// tear-down closes servicePort first: a Java call's request still queued is taken back unsent
// and its sender fails.
class DeviceSleepModeControllerJniAdapter : private BaseJniAdapter {
public:
    explicit DeviceSleepModeControllerJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~DeviceSleepModeControllerJniAdapter();

    // Helpers and tear-down (proxy's createInstance and destroyInstance).
    bool createHelperInstances(JNIEnv* env, jobject proxy);
    void destroyHelperInstances(JNIEnv* env);
    // First step of the tear-down, once no new call is admitted: closes servicePort, so that a
    // running Java call's request still waiting in the transmit queue is taken back unsent and
    // no further request of that call is queued. Without the transmit thread its sends go out
    // as before.
    void cancelCalls();
    static std::shared_ptr<zadode::services::ServicePort> CreateServicePort(
        std::shared_ptr<zadode::access::FT12_SerialPort> port);
    // The service port of the heart beat's own exchanges on its thread, the adapter's
    // servicePort on every other thread.
    std::shared_ptr<zadode::services::ServicePort> servicePortHere() const;
    // Ends every source of callbacks: closes the callback gate, disconnects the receive slot,
    // stops and joins the heart beat (with its five standby-off broadcasts when it existed) and
    // waits for the slot invocations and cycles still running on other threads. Idempotent.
    void bringToRest();
    // True on a thread that is inside one of this adapter's callbacks (receive slot or
    // heart-beat cycle): such a thread must not stop the heart beat or tear the adapter down.
    bool insideOwnCallback() const;
    // True while the localisation report to Java runs on the calling thread.
    bool insideLocalisationReport() const;
    std::shared_ptr<zadode::utility::CallGate> callGate() const { return nativeGate; }
    // False inside the adapter's own callbacks and on the library's threads: a tear-down there
    // would wait for itself.
    bool mayTearDownOnCurrentThread() const;

    virtual void ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message, int errorCode,
                                    const char* javaClassName) override;

    // Receive slot.
    void connectPacketSignalRx();
    void disconnectPacketSignalRx();
    bool isPacketSignalRxConnected() const;

    // Heart beat. Start and stop are serialised by heartBeatMutex: two starts at once start one
    // thread, and a second start only changes the heart-beat byte. A start that meets a stop
    // under way (from its first step to its last broadcast) only changes the byte as well: it
    // counts as made just before that stop, so it never waits for the stop's join and never
    // runs a second cycle beside the one being stopped.
    void startHeartBeat(JNIEnv* env, jshort interval);
    // Takes the heart beat out under heartBeatMutex, then, without it, ends the running cycle
    // at its next look at the stop (before each device, each exchange; a request waiting in
    // the transmit queue is given up), joins the thread and sends the five standby-off
    // broadcasts. A stop that meets another one sends its broadcasts without joining.
    void stopHeartBeat();
    jboolean isHeartBeatEnabled(JNIEnv* env);
    void onHeartBeatTimeElapsed();
    void pingPermanentPoweredDevices();

    // Registry and Java registration calls.
    void disableSleepModeAtDevice(JNIEnv* env, jlong serialNumber, jlong individualAddress, jshort objectIndex,
                                  jboolean heartBeatMode);
    void disableSleepModeAtDevices(JNIEnv* env, jobject proxy, jobject list);
    jobject cancelDisableSleepModeAtDevices(JNIEnv* env, jobject proxy, jobject list);
    jboolean has(JNIEnv* env, jlong serialNumber, jlong individualAddress);
    void removeDevice(JNIEnv* env, jlong serialNumber, jlong individualAddress);
    void clear();
    void insertDevice(VectorSerialNumber serialNumber, unsigned short individualAddress, unsigned char objectIndex,
                      bool heartBeatModeEnabled);
    // Takes a heard device out of the registry; false when it is not registered or the heart
    // beat is handling it. The removed record goes to `removed` when given: the device is then
    // caught until endCatch, and a removal from Java meanwhile is remembered.
    bool findDeviceAndEraseIt(VectorSerialNumber serialNumber, DeviceData* removed = nullptr);
    // Ends the catch of a device taken out by findDeviceAndEraseIt. `putBack`: its frames did
    // not go out, so the record returns to the registry, unless Java removed the device
    // meanwhile (or registered it afresh); a registry left non-empty keeps its receive slot.
    void endCatch(const DeviceData& caught, bool putBack);
    bool isContainerWithDevicesEmpty();
    bool findDevice(VectorSerialNumber serialNumber);
    void eraseAllDevices();
    void eraseDevice(VectorSerialNumber serialNumber);

    // Receive path and localisation mode.
    void onRxPacket(std::shared_ptr<zadode::connector::AbstractPacket> packet);
    void enableLocalisationModeAtDevices(JNIEnv* env, jobject proxy, jobject serialNumbers);
    void disableLocalisationModeAtDevices();
    // Lists the serial numbers (a served one stays served), switches the mode on and connects.
    void listForLocalisation(const std::vector<VectorSerialNumber>& serialNumbers);
    void writeLocalisationMode();
    bool isLocalisationTelegramForDeviceNecessary(VectorSerialNumber serialNumber);
    void setLocalisationTelegramTransmittedToDevice(VectorSerialNumber serialNumber);
    void setCatchDeviceIsInProgress();

    // Java callbacks.
    void onDeviceSleepModeDisabled(jlong serialNumber, bool withResponse);
    void onDeviceReceiveStateChanged(jlong serialNumber, bool answered);
    void onLocalisationReport(VectorSerialNumber serialNumber);

    // Standby and heart-beat telegrams.
    bool sendBroadcastStandbyModeOff();
    bool sendBroadcastHeartBeat();
    bool sendSystemBroadcastStandbyModeOn(VectorSerialNumber serialNumber);
    bool sendSystemBroadcastWaitForHeartBeat(VectorSerialNumber serialNumber);
    // The burst of the controller's own frame, `count` sends, each judged by its own L_Data.con
    // (with or without the transmit thread); true once one was confirmed positively. With the
    // transmit thread a frame still queued 3000 ms after its send (or at the heart beat's stop
    // for the cycle's burst, or at the tear-down) is taken back unsent and ends the burst, so
    // the burst holds its thread for at most `count` times (3000 ms + one transmission),
    // whatever the thread's pause.
    bool sendSystemBroadcastStandbyModeOnWithoutWaitToResponse(VectorSerialNumber serialNumber, int count);

    // Device-addressed standby, update-stack check and ping.
    bool pingDevice(unsigned short individualAddress);
    bool isUpdateStackInExcecution(unsigned short individualAddress);
    bool sendDeviceStandbyModeOn(unsigned short individualAddress);
    bool sendDeviceServiceStandbyModeOn(unsigned short individualAddress, unsigned char objectIndex);

    // Heart-beat bookkeeping.
    void resetCatchDeviceIsInProgress();
    void waitUntilCatchDeviceIsInProgressCompleted();
    // The first registered device after the walk's position (the greatest skipped serial
    // number) in key order; an empty serial number when none is left. The walk serves the
    // registry in key order, so a device registered meanwhile with a key behind that position
    // waits for the next cycle.
    DeviceData getNextDeviceData(const SkipList& skipList);
    VectorSerialNumber getNextDevice(const SkipList& skipList);
    // Marks the device as handled by the heart beat when it is still registered and not yet
    // attempted; false otherwise (the cycle then skips it).
    bool setDeviceToHeartBeatHandling(VectorSerialNumber serialNumber);
    void setHeartBeatAlreadyAttempted(VectorSerialNumber serialNumber);
    bool isDeviceAlreadyProcessed(VectorSerialNumber serialNumber);
    void setDeviceAlreadyProcessed(VectorSerialNumber serialNumber);
    void clearListDevicesAlreadyProcessed();
    bool isContainerWithPermanentPoweredDeviceToPingEmpty();
    DeviceData getNextPermanentPoweredDeviceToPing(const SkipList& skipList);
    void erasePermanentPoweredDeviceToPing(DeviceData device);

    // The unit of the catch wait's pause (one per caught device), in milliseconds: 1000. Tests
    // shorten it; the Java surface does not reach it.
    static void setCatchPauseMilliseconds(long milliseconds);

    DeviceSleepModeControllerJniAdapter(const DeviceSleepModeControllerJniAdapter&) = delete;
    DeviceSleepModeControllerJniAdapter& operator=(const DeviceSleepModeControllerJniAdapter&) = delete;

private:
    struct ListedDevice;
    void requireJniHelper() const;
    jlong toJavaSerialNumber(const VectorSerialNumber& serialNumber);
    // The receive slot goes when the registry is empty and localisation mode is off, decided
    // under slotMutex against a concurrent connect.
    void disconnectPacketSignalRxIfIdle();
    bool lookUpDeviceSleepModeData(JNIEnv* env, bool forRegistration);
    bool readDeviceSleepModeData(JNIEnv* env, jobject element, bool forRegistration, ListedDevice& out);
    // The readable elements of a Java list of DeviceSleepModeData; the others are skipped with a log.
    std::vector<ListedDevice> readListedDevices(JNIEnv* env, jobject list, bool forRegistration, const char* signature);
    // A system-broadcast command to one device, answered by that device only.
    bool sendSystemBroadcastCommand(const char* signature, const VectorSerialNumber& serialNumber,
                                    unsigned char command, bool quietTimeouts);
    void onRxPacketSteps(const std::shared_ptr<zadode::connector::AbstractPacket>& packet);
    void heartBeatCycle();
    void answeredStandbyOn(const DeviceData& device, SkipList& skipList);
    // The second pass of the pings: whoever did not answer is pinged once more.
    void pingUnansweredAgain();
    // Without heartBeatMutex: asks the cycle to stop, closes its service port, joins and
    // deletes the thread and the callback taken out of the fields.
    void endCycles(CyclicCallback* callback, Poco::Thread* thread,
                   const std::shared_ptr<zadode::services::ServicePort>& cyclePort);
    bool heartBeatExists() const;
    // One frame of the controller's own burst, judged by its own L_Data.con; raises a POCO
    // exception when it was refused, not confirmed in time or taken back unsent.
    void sendOwnFrame(const std::shared_ptr<zadode::access::TelegramPacket>& packet);
    // True on the heart-beat thread once a stop has been asked for: the cycle ends at its next
    // look, before the next device, ping or attempt. False on every other thread, so the
    // receive path's burst and Java's sends are never cut short by a stop.
    bool cycleStopped() const;

    std::shared_ptr<zadode::access::FT12_SerialPort> port;
    std::shared_ptr<zadode::services::ServicePort> servicePort;
    // Queue-only service port on `port` for the telegrams whose confirmation nobody waits for:
    // the stop's standby-off broadcasts and the receive path's localisation telegram.
    std::shared_ptr<zadode::services::ServicePort> queuedServicePort;
    JniHelperFunctions* jniHelper;
    JavaVM* javaVM;
    jobject proxyRef;
    std::atomic<jmethodID> onDeviceSleepModeDisabledMethod;
    std::atomic<jmethodID> onDeviceReceiveStateChangedMethod;
    std::atomic<jmethodID> onLocalisationReportMethod;
    Poco::FastMutex sendMutex;
    Poco::FastMutex callbackMutex;
    Poco::RWLock devicesLock;
    Poco::RWLock localisationLock;
    Poco::RWLock pingListLock;
    Poco::RWLock catchLock;
    boost::signals2::scoped_connection rxConnection;
    std::map<VectorSerialNumber, DeviceData> devices;
    std::map<VectorSerialNumber, bool> localisationDevices;
    std::atomic<bool> localisationModeActive;
    std::atomic<bool> heartBeatEnabled;
    std::atomic<unsigned char> heartBeatTime;
    CyclicCallback* heartBeatCallback;
    Poco::Thread* heartBeatThread;
    jclass deviceSleepModeDataClass;
    jmethodID getSerialNumberMethod;
    jmethodID getIndividualAddressMethod;
    jmethodID isSleepModeSupportedMethod;
    jmethodID isHeartBeatModeEnabledMethod;
    VectorSerialNumber deviceInHeartBeatHandling;
    std::vector<DeviceData> permanentPoweredDevicesToPing;
    // Devices the receive path has taken out and not yet answered or put back (devicesLock);
    // a removal from Java takes a device out of it, so that it is not put back.
    std::set<VectorSerialNumber> devicesInCatch;
    std::set<VectorSerialNumber> devicesAlreadyProcessed;
    int catchDeviceIsInProgress;

    // Number of entries of `devices`, written under devicesLock; read by the slot decision.
    std::atomic<std::size_t> registeredDevices;
    // Guards the decision to connect or disconnect the receive slot (leaf).
    mutable std::mutex slotMutex;
    // Guards the lazy lookups of DeviceSleepModeData (Java threads may list at once).
    std::mutex classCacheMutex;
    // The thread running the localisation report to Java, if any.
    std::atomic<std::thread::id> reportingThread;
    // Serialises startHeartBeat and stopHeartBeat (and the tear-down's stop); guards
    // heartBeatCallback, heartBeatThread, heartBeatServicePort and stopsUnderWay.
    std::mutex heartBeatMutex;
    // The running heart beat's service port (closed by its stop).
    std::shared_ptr<zadode::services::ServicePort> heartBeatServicePort;
    // Stops between their first step and their last broadcast.
    int stopsUnderWay;
    // The stop of the running cycle: set by a stop before it joins the thread, cleared after.
    // The catch wait sleeps on the condition, so the stop wakes it.
    mutable std::mutex cycleStopMutex;
    std::condition_variable cycleStopCv;
    bool cycleStopRequested;
    // Admits the natives; closed by destroyInstance.
    std::shared_ptr<zadode::utility::CallGate> nativeGate;
    // Admits the receive slot and the heart-beat cycles; closed by bringToRest.
    std::shared_ptr<zadode::utility::CallGate> callbackGate;
};
