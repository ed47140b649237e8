#pragma once

#include "vostrel/BaseJniAdapter.h"
#include "vostrel/UpdateStatusTypes.h"
#include "zadode/utility/CallGate.h"

#include <Poco/Mutex.h>

#include <jni.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CUpdate;
class ITUpdaterObj;
class JniHelperFunctions;

namespace zadode {
namespace access {
class FT12_SerialPort;
}
}  // namespace zadode

// Native side of one Java UpdateClientProxy: owns at most one firmware update
// process (the engine) on the shared port and the progress relay of its run,
// and passes the run's status reports and its completion to Java.
//
// Threads: Java threads create, configure, start, cancel and close a process;
// the engine's update thread runs the relay and through it onUpdateStatus and
// onUpdateProcessCompleted, which call Java. The tear-down waits for the
// update thread (at most 10 s) before it frees the relay or the engine, and
// holds no lock the update thread takes while it waits. A tear-down asked for
// from inside a callback (the update thread) cannot wait for itself: it stops
// the run, marks the close pending and returns; the next call from a Java
// thread completes it once the run has ended.
//
// Every native call runs inside the call gate, so destroyInstance never frees
// the adapter under a call of another thread.
class UpdateClientJniAdapter : private BaseJniAdapter {
public:
    explicit UpdateClientJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~UpdateClientJniAdapter();

    bool createHelperInstances(JNIEnv* env, jobject proxy, jobject deviceWithUpdateErrorTemplate);
    void destroyHelperInstances(JNIEnv* env);

    int getMaxDevices(JNIEnv* env, jobject proxy);
    bool isUpdateProcessActive(JNIEnv* env, jobject proxy);

    void createUpdateProcess(JNIEnv* env, jobject proxy);
    void addDevice(JNIEnv* env, jobject proxy, jlong serialNumber, jlong individualAddress);
    void enableUpdateStatus(JNIEnv* env, jobject proxy);
    void startUpdate(JNIEnv* env, jobject proxy, jstring imagePath);
    void cancelUpdate(JNIEnv* env, jobject proxy);
    void closeUpdateProcess(JNIEnv* env, jobject proxy);
    // The tear-down without the check for a process.
    void updateProcessFinished();

    // The relay's two callbacks and the builder of one failed device, on the update thread.
    void onUpdateStatus(int progress, EUpdateStatus status, DeviceErrorMap errors);
    void onUpdateProcessCompleted();
    jobject createInstance_DeviceWithUpdateError(JNIEnv* env, jlong serialNumber, jint errorCode);

    virtual void ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message, int errorCode,
                                    const char* javaClassName);

    std::shared_ptr<zadode::utility::CallGate> callGate() const { return gate; }
    // Completes a close that a callback asked for, once the run has ended. Called at the
    // start of each native call from a Java thread.
    void completePendingClose();
    // Whether the calling thread may wait for the update thread: not on the library's own
    // threads (the update thread runs the callbacks).
    bool mayTearDownOnCurrentThread() const;

    // The most devices one process takes: the engine's device selector has 8 bits.
    static const int MaxDevices = 8;

private:
    void tearDown(const char* signature, JNIEnv* env);
    void freeProcess();
    void requestTearDownFromCallback();
    // Raises and answers true when there is no process or its run is going on.
    bool refusedDuringRun(JNIEnv* env, const char* signature);

    std::shared_ptr<zadode::access::FT12_SerialPort> serialPort;
    JniHelperFunctions* jniHelperFunctions;
    JavaVM* javaVM;
    jobject updateClientProxyRef;
    std::atomic<jmethodID> onUpdateStatusMethodId;
    std::atomic<jmethodID> onUpdateProcessCompletedMethodId;
    jclass deviceWithUpdateErrorClass;
    jmethodID deviceWithUpdateErrorCtorId;
    jobject deviceWithUpdateErrorTemplate;
    std::atomic<CUpdate*> updateProcess;
    ITUpdaterObj* updaterCallbackObj;
    Poco::FastMutex statusMutex;
    Poco::FastMutex completedMutex;
    std::atomic<bool> updateStatusEnabled;

    // Serialises the process operations of Java threads; never taken on the update thread.
    std::mutex processMutex;
    // A tear-down asked for from inside a callback, not completed yet.
    std::atomic<bool> closePending;
    // The run has reported its completion: its thread is about to return.
    std::atomic<bool> runCompleted;
    const std::shared_ptr<zadode::utility::CallGate> gate;
};
