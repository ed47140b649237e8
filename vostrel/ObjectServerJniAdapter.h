#pragma once

#include <jni.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <Poco/Exception.h>
#include <Poco/Mutex.h>
#include <boost/signals2.hpp>

#include "objectserver/ComObject.h"
#include "vostrel/BaseJniAdapter.h"
#include "vostrel/JniScoped.h"
#include "zadode/utility/CallGate.h"
#include "vostrel/SumstateDatapoint.h"

class JniHelperFunctions;

namespace zadode {
namespace access {
class FT12_SerialPort;
}
namespace services {
class ServicePort;
}
namespace objectserver {
class ObjectServer;
}
}

// Native side of one Java ObjectServerProxy: owns a group object server on an in-memory
// store over the shared serial port, converts between Java and native group objects, passes
// the server's events to Java and answers sum-state datapoints on the radio.
//
// Ownership: the adapter owns its object server and JNI helper and shares the service port;
// the object server and the service port keep the serial port alive. The Java references are
// global references released by destroyHelperInstances, which must run before the adapter
// is deleted.
//
// Threads: the operations run on the calling Java thread; onEvent also runs on the kit's
// signal thread. Every call is registered in the call gate so that the tear-down never frees
// the adapter under a running call (see beginTearDown).
class ObjectServerJniAdapter : private BaseJniAdapter
{
public:
    typedef std::shared_ptr<zadode::objectserver::ComObject> ComObjectPtr;
    typedef std::vector<ComObjectPtr> ComObjects;

    ObjectServerJniAdapter(const std::string& storeName, std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~ObjectServerJniAdapter();

    bool createHelperInstances(JNIEnv* env, jobject proxy, jobject comObjectTemplate);
    void destroyHelperInstances(JNIEnv* env);
    static std::shared_ptr<zadode::services::ServicePort> CreateServicePort(
        std::shared_ptr<zadode::access::FT12_SerialPort> port);

    // Group objects.
    jobject getData(JNIEnv* env, jobject proxy, jint number);
    void addComObject(JNIEnv* env, jobject proxy, jobject comObject);
    void updateComObject(JNIEnv* env, jobject proxy, jobject comObject);
    void removeComObject(JNIEnv* env, jobject proxy, jint number);

    // Group values.
    void setData(JNIEnv* env, jobject proxy, jint number, jbyteArray data);
    void writeToBus(JNIEnv* env, jobject proxy, jint number, jbyteArray data, unsigned char force);
    jobject readFromBus(JNIEnv* env, jobject proxy, jint number);
    void readOnInit(JNIEnv* env, jobject proxy, jint delay);
    void clear(JNIEnv* env, jobject proxy);

    // Group addresses.
    void addGroupAddress(JNIEnv* env, jobject proxy, jstring id, jint address, jstring name);
    void addGroupAddress(JNIEnv* env, jobject proxy, jstring id, jint address, jstring name, jlong serialNumber);
    void removeGroupAddress(JNIEnv* env, jobject proxy, jstring id);

    // Associations.
    void setAssociations(JNIEnv* env, jobject proxy, jint number, jstring sendId, jobject receiveIds);
    jobject getAssociations(JNIEnv* env, jobject proxy, jint number);
    void removeAssociations(JNIEnv* env, jobject proxy, jint number);
    jobject createInstance_ComObjectAssociations(JNIEnv* env, jint number, jstring sendId, jobject receiveIds);

    // Events.
    void connectEventSignal(JNIEnv* env, jobject proxy);
    void disconnectEventSignal(JNIEnv* env, jobject proxy);
    void enableAllObjectServerEvents(unsigned char enable);
    void onEvent(const ComObjects& objects, int event);

    // Sum-state datapoints.
    void addSumstateDatapointComObject(JNIEnv* env, jint number, jint groupAddress);
    void removeSumstateDatapointComObject(JNIEnv* env, jint number);
    void clearSumstateDatapointComObjects(JNIEnv* env);

    // Conversions between Java and native group objects.
    jfieldID getComObjectFieldID(JNIEnv* env, const char* name, const char* signature);
    // Fills out and returns true, or raises the Java exception and returns false.
    bool convertToComObject(JNIEnv* env, jobject comObject, zadode::objectserver::ComObject& out);
    jobject createInstance_ComObject(JNIEnv* env, ComObjectPtr comObject);

    virtual void ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message, int errorCode,
                                    const char* javaClassName);

    // Tear-down. The gate registers every running call; the dispatcher enters it for each
    // native method. beginTearDown closes it and tells whether the calling thread is inside
    // a call of this adapter (a Java handler destroying its own proxy): the adapter must
    // then not be freed before that call has left. It also closes the server, so a read
    // whose request still waits for the transmit thread gives up instead of being waited for.
    std::shared_ptr<zadode::utility::CallGate> callGate() const { return gate; }
    bool beginTearDown();
    // Frees the adapter once every call has left, on a thread of its own.
    static void destroyLater(ObjectServerJniAdapter* adapter);

    // Java lastUpdate comes in seconds and goes out in microseconds; out of range values
    // saturate.
    static jlong secondsToMicroseconds(long long seconds);

private:
    enum FieldIndex
    {
        FieldId,
        FieldName,
        FieldNumber,
        FieldObjectSize,
        FieldReadFlag,
        FieldWriteFlag,
        FieldCommunicationFlag,
        FieldTransmitFlag,
        FieldUpdateFlag,
        FieldReadOnInitFlag,
        FieldFunctionText,
        FieldVisibleDescription,
        FieldPriority,
        FieldDatapointType,
        FieldValue,
        FieldLastUpdate,
        FieldCount
    };

    jfieldID fieldId(JNIEnv* env, FieldIndex index);
    jclass comObjectClass(JNIEnv* env);
    jmethodID callbackMethod(JNIEnv* env, jmethodID& cache, const char* name, const char* signature,
                             const char* notFoundText);
    void raise(JNIEnv* env, const char* prettyFunction, const Poco::Exception& e, unsigned int mapped);
    // Runs one operation inside its catch of POCO exceptions, which become the Java exception
    // of the mapped class; returns the body's result, or an empty one after a failure.
    template <typename Body>
    auto guarded(JNIEnv* env, const char* prettyFunction, unsigned int mapped, Body body) -> decltype(body())
    {
        try
        {
            return body();
        }
        catch (const Poco::Exception& e)
        {
            raise(env, prettyFunction, e, mapped);
            return decltype(body())();
        }
    }
    void requireObjectServer() const;
    void requireJniHelper() const;
    void eventRoad(const ComObjects& objects, int event, JNIEnv*& env, std::optional<vostrel::ScopedJniThread>& thread);
    void writeRoad(const ComObjects& objects, JNIEnv*& env, std::optional<vostrel::ScopedJniThread>& thread);
    bool sumstateStep(const zadode::objectserver::ComObject& object);
    JNIEnv* attachedEnv(std::optional<vostrel::ScopedJniThread>& thread);

    JavaVM* javaVM;
    jobject proxyReference;
    std::shared_ptr<zadode::services::ServicePort> servicePort;
    jobject templateReference;
    jclass comObjectClassReference;
    jmethodID comObjectConstructor;
    jmethodID onEventMethod;
    jmethodID onGroupValueWriteIndMethod;
    jfieldID comObjectFields[FieldCount];
    zadode::objectserver::ObjectServer* objectServer;
    JniHelperFunctions* jniHelper;
    boost::signals2::scoped_connection eventConnection;
    Poco::FastMutex sumstateMutex;
    std::map<int, SumstateDatapoint> sumstateMap;
    std::vector<unsigned char> ownSerialNumber;
    // Written by Java threads, read by the signal thread.
    std::atomic<bool> allEventsEnabled;
    // Serialises connecting and disconnecting, which Java may do from a callback too.
    std::mutex connectionMutex;

    // Guards the lazy fills of the Java caches, which both Java threads and the signal
    // thread may need first at the same moment.
    std::mutex cacheMutex;
    // Held by shared pointer: a call keeps the gate alive while it leaves, even when the
    // adapter is freed the moment the last call has left.
    std::shared_ptr<zadode::utility::CallGate> gate;

    ObjectServerJniAdapter(const ObjectServerJniAdapter&) = delete;
    ObjectServerJniAdapter& operator=(const ObjectServerJniAdapter&) = delete;
};
