#pragma once

// What the broadcast adapters share: each runs one kit service per call on a
// service port of its own, made on the shared serial port, converts with its
// JniHelperFunctions and admits its natives through a call gate. The adapter
// class names its texts (signature texts of its life-cycle operations, its
// logger); everything else here is the same for both.

#include "vostrel/BaseJniAdapter.h"
#include "zadode/utility/CallGate.h"

#include <Poco/Message.h>

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

class JniHelperFunctions;

namespace zadode {
namespace access {
class FT12_SerialPort;
}
namespace services {
class ServicePort;
}
namespace utility {
class PropertyCollection;
}
}  // namespace zadode

namespace vostrel {

// The fixed texts of one adapter class.
struct ServicePortAdapterTexts {
    const char* logger;                    // e.g. "vostrel.BroadcastServicesJniAdapter"
    const char* constructorSignature;      // "X::X(std::tr1::shared_ptr<zadode::access::FT12_SerialPort>)"
    const char* destructorSignature;       // "virtual X::~X()"
    const char* createHelpersSignature;    // "bool X::createHelperInstances(JNIEnv*, _jobject*)"
    const char* throwSignature;            // "virtual void X::ThrowJavaException(JNIEnv*, std::string, ...)"
    const char* destructorWithoutPortText; // the destructor's warning when it finds no service port
};

// The adapters derive from it privately and bring the operations the native
// frame needs (vostrel/ProxyFrame.h) into their own public part.
class ServicePortAdapter : private BaseJniAdapter {
public:
    // Makes the service port on `port`; without a port it only logs the error.
    ServicePortAdapter(const ServicePortAdapterTexts& texts, std::shared_ptr<zadode::access::FT12_SerialPort> port);
    virtual ~ServicePortAdapter();

    // The helper exists afterwards; false (after a warning) without a service port.
    bool createHelperInstances(JNIEnv* env, jobject proxy);
    virtual void destroyHelperInstances(JNIEnv* env);

    // Raises `javaClass` with "<signature>: <message> ErrorCode (0x<hex>)\n".
    // Logs instead without a helper, and when a Java exception is pending
    // already: that one is what Java sees, and JNI allows no further call.
    virtual void ThrowJavaException(JNIEnv* env, std::string signature, std::string message, int errorCode,
                                    const char* javaClass) override;

    // The service port and the helper, or Poco::NullPointerException with the
    // German text of the missing one.
    const std::shared_ptr<zadode::services::ServicePort>& requireServicePort() const;
    JniHelperFunctions& requireHelper() const;

    // The 6 bytes of a serial number from Java (its low 48 bits); a serial
    // number whose 48 bits are all 0 names no device and is refused with
    // InvalidInputParameterException "input.SerialNumber".
    std::vector<unsigned char> requireSerialNumber(jlong serialNumber) const;
    // A wait time from a Java long: refused with InvalidInputParameterException
    // "input.WaitTime" when it is negative or does not fit the kit's wait.
    static unsigned int requireWaitTime(jlong milliseconds);

    void log(Poco::Message::Priority prio, const std::string& signature, const std::string& text);
    // The service's properties at information priority, built only when admitted.
    void logProperties(const std::string& signature, const zadode::utility::PropertyCollection& service);
    // Logs, describes and clears a Java exception left by `function`; true when there was one.
    bool clearJavaException(JNIEnv* env, const std::string& signature, const char* function);

    std::shared_ptr<zadode::utility::CallGate> callGate() const { return gate; }
    // Part of the tear-down, once the gate is closed: closes the service port,
    // so a call collecting answers ends now with OperationCancelledException;
    // a single request runs out its time-out.
    void cancelCalls();
    // False on the kit's signal thread and inside a library callback.
    bool mayTearDownOnCurrentThread() const;

    ServicePortAdapter(const ServicePortAdapter&) = delete;
    ServicePortAdapter& operator=(const ServicePortAdapter&) = delete;

private:
    const ServicePortAdapterTexts& texts;
    std::shared_ptr<zadode::services::ServicePort> servicePort;
    JniHelperFunctions* jniHelper;
    std::shared_ptr<zadode::utility::CallGate> gate;
};

}  // namespace vostrel
