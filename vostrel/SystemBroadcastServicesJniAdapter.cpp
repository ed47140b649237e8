/*
 * Turns Java calls for serial-number and network-parameter services into kit service runs and
 * packs the answers into Java result objects. Each operation hands runAdapterOperation a lambda
 * and a table pairing kit exception types with Java exceptions; the lambda fetches port and
 * helper, converts the arguments, runs the service, logs its properties and, where there is an
 * answer, reads it through an _Out object. Both kinds of result pass through createResult, which
 * fills a cache of class reference and constructor ID under cacheMutex and builds the object after
 * unlocking. destroyHelperInstances must empty that cache before the destructor runs, since the
 * destructor has no JNIEnv.
 */
#include "vostrel/SystemBroadcastServicesJniAdapter.h"

#include "vostrel/AdapterOperation.h"
#include "vostrel/BroadcastJavaClasses.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/services/DomainAddressSerialNumberRead.h"
#include "zadode/services/DomainAddressSerialNumberWrite.h"
#include "zadode/services/NetworkParameterReadSystemBroadcast.h"
#include "zadode/services/NetworkParameterWriteSystemBroadcast.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

using namespace vostrel::broadcastjni;
namespace kit = zadode::services;
using vostrel::isException;

namespace {

// Filled by position, so the order must match the fields of ServicePortAdapterTexts. The
// signatures are plain strings that the compiler does not compare with the declarations; changing
// a method leaves them as they are.
const vostrel::ServicePortAdapterTexts Texts = {
    "vostrel.SystemBroadcastServicesJniAdapter",
    "SystemBroadcastServicesJniAdapter::SystemBroadcastServicesJniAdapter(std::tr1::shared_ptr<zadode::access::"
    "FT12_SerialPort>)",
    "virtual SystemBroadcastServicesJniAdapter::~SystemBroadcastServicesJniAdapter()",
    "bool SystemBroadcastServicesJniAdapter::createHelperInstances(JNIEnv*, _jobject*)",
    "virtual void SystemBroadcastServicesJniAdapter::ThrowJavaException(JNIEnv*, std::string, std::string, int, "
    "const char*)",
    "Keine gültige ServicePort-Instanz vorhanden."};

// Round trip through SixByteArray, so whatever that type does with its input applies to the serial
// number and the domain address alike before a service sees them.
std::vector<unsigned char> sixBytes(const std::vector<unsigned char>& bytes)
{
    return zadode::knx::SixByteArray(bytes).toVector();
}

}  // namespace

// The texts of one result class.
struct SystemBroadcastServicesJniAdapter::ResultClass {
    // Slash-separated name for FindClass. Like the other fields this is a bare pointer: the text
    // behind it must outlive the createResult calls, which is why the builders keep their texts in
    // static storage.
    const char* path;
    // JNI descriptor of the constructor. It has to agree with the arguments handed to
    // createResult, because the variadic NewObject cannot check them.
    const char* constructorSignature;
    // Message for the case that no global reference could be had, whether FindClass or
    // NewGlobalRef failed.
    const char* classMissingText;
    const char* constructorMissingText;
    // Reported as the place of a failure, so that logs and exceptions name the builder and not the
    // shared template.
    const char* builderSignature;
};

namespace {

// The package macro has to be a string literal ending in a slash: adjacent literals are joined at
// compile time and the result goes to FindClass unchanged.
const char* const DomainAddressOutPath = VOSTREL_KNXRF_PACKAGE "DomainAddressReadServices_Out";
const char* const NetworkParameterOutPath = VOSTREL_KNXRF_PACKAGE "NetworkParameter_Out";

}  // namespace

// Null in the four cache fields means "not looked up yet", which is what createResult tests. The
// lookup has to wait because no JNIEnv is at hand here.
SystemBroadcastServicesJniAdapter::SystemBroadcastServicesJniAdapter(
    std::shared_ptr<zadode::access::FT12_SerialPort> port)
    : ServicePortAdapter(Texts, port), domainAddressReadServicesOutClass(nullptr),
      domainAddressReadServicesOutConstructor(nullptr), networkParameterOutClass(nullptr),
      networkParameterOutConstructor(nullptr)
{
}

// Deleting a global reference takes a JNIEnv, so the cached classes are released in
// destroyHelperInstances, which has to come first.
SystemBroadcastServicesJniAdapter::~SystemBroadcastServicesJniAdapter() = default;

// The mutex protects only the fields. createResult goes on using its copied class reference after
// unlocking, so no call may still be running when the references are deleted here; a later call
// would also fill the cache anew.
void SystemBroadcastServicesJniAdapter::destroyHelperInstances(JNIEnv* env)
{
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        // A method ID is no reference and needs no release, but it is valid only while its class
        // stays loaded, so it is dropped together with the class reference.
        domainAddressReadServicesOutConstructor = nullptr;
        networkParameterOutConstructor = nullptr;
        // Still null when no result of this class was ever asked for, or after an earlier
        // teardown; a repeated call therefore deletes nothing twice.
        if (domainAddressReadServicesOutClass != nullptr)
        {
            env->DeleteGlobalRef(domainAddressReadServicesOutClass);
            domainAddressReadServicesOutClass = nullptr;
        }
        if (networkParameterOutClass != nullptr)
        {
            env->DeleteGlobalRef(networkParameterOutClass);
            networkParameterOutClass = nullptr;
        }
    }
    // Placed after the inner block so that cacheMutex is free again while the base class does its
    // own teardown.
    ServicePortAdapter::destroyHelperInstances(env);
}

// ---------------------------------------------------------------------------------------
// Result builders.

template <typename... Args>
jobject SystemBroadcastServicesJniAdapter::createResult(JNIEnv* env, const ResultClass& texts, jclass& cls,
                                                        jmethodID& constructor, Args... args)
{
    // cls and constructor refer to the caller's member fields, so a lookup made here is kept for
    // the next call. The args must match the constructor signature in number, order and promoted
    // type.
    try
    {
        // Copies taken under the lock let NewObject run without it: a Java constructor can take
        // its time, and other threads can build results meanwhile.
        jclass useClass = nullptr;
        jmethodID useConstructor = nullptr;
        {
            // A class found stays cached when its constructor is missing.
            std::lock_guard<std::mutex> lock(cacheMutex);
            if (cls == nullptr)
            {
                // FindClass yields a local reference that ends with the native call; only the
                // global one made from it can be kept across calls and threads. The scoped holder
                // frees the local one.
                vostrel::ScopedLocalRef<jclass> found(env, env->FindClass(texts.path));
                if (found)
                    cls = static_cast<jclass>(env->NewGlobalRef(found.get()));
                if (cls == nullptr)
                    throw Poco::NullPointerException(texts.classMissingText);
            }
            // Tested apart from the class: after a failed constructor lookup the next call skips
            // FindClass and tries only GetMethodID again.
            if (constructor == nullptr)
            {
                constructor = env->GetMethodID(cls, "<init>", texts.constructorSignature);
                if (constructor == nullptr)
                    throw Poco::NullPointerException(texts.constructorMissingText);
            }
            useClass = cls;
            useConstructor = constructor;
        }
        jobject object = env->NewObject(useClass, useConstructor, args...);
        // A throwing Java constructor does not reach Java as an exception from here. The caller
        // just gets null: networkParameter and the serial-number read pass it on, while collect
        // turns it into an exception.
        if (clearJavaException(env, texts.builderSignature, "NewObject"))
        {
            // NewObject normally gives null when the constructor throws; the test frees the
            // reference should there be one after all.
            if (object != nullptr)
                env->DeleteLocalRef(object);
            return nullptr;
        }
        // A plain local reference that now belongs to the caller, to be returned to Java or
        // wrapped in a ScopedLocalRef.
        return object;
    }
    catch (const Poco::NullPointerException& e)
    {
        // The failed lookup left its Java error pending.
        env->ExceptionClear();
        // Null thus has two forms: after a failed lookup a new Java exception is raised with it,
        // after a throwing constructor none is. The old error has to be cleared first, as JNI
        // allows few calls while one is pending.
        ThrowJavaException(env, texts.builderSignature, e.displayText(), e.code(), SystemBroadcastFailed);
        return nullptr;
    }
}

jobject SystemBroadcastServicesJniAdapter::createInstance_DomainAddressReadServices_Out(JNIEnv* env,
                                                                                       jlong serialNumber,
                                                                                       jlong domainAddress,
                                                                                       jlong individualAddress)
{
    // The message is composed at run time, so it lives in a function-local static, built once on
    // the first call; texts below keeps a pointer into it.
    static const std::string classMissing = std::string("Die Klasse (") + DomainAddressOutPath +
                                            ") konnte nicht mit der JNI-Funktion FindClass gefunden werden.";
    static const std::string constructorMissing = std::string("Die MethodID des Konstruktors der Klasse (") +
                                                  DomainAddressOutPath +
                                                  ") konnte nicht mit der JNI-Funktion GetMethodID gefunden werden.";
    // Must stay after the two strings, whose c_str() pointers it stores. "(JJJ)V" stands for three
    // jlong values in the order serial number, domain address, individual address.
    static const ResultClass texts = {DomainAddressOutPath, "(JJJ)V", classMissing.c_str(), constructorMissing.c_str(),
                                      "_jobject* SystemBroadcastServicesJniAdapter::createInstance_"
                                      "DomainAddressReadServices_Out(JNIEnv*, jlong, jlong, jlong)"};
    return createResult(env, texts, domainAddressReadServicesOutClass, domainAddressReadServicesOutConstructor,
                        serialNumber, domainAddress, individualAddress);
}

jobject SystemBroadcastServicesJniAdapter::createInstance_NetworkParameter_Out(JNIEnv* env, jint objectType,
                                                                              jshort propertyId, jbyteArray data)
{
    // "(IS[B)V" reads as int, short and byte array. The texts are literals here, so no separate
    // static strings are needed to keep the pointers valid.
    static const ResultClass texts = {
        NetworkParameterOutPath, "(IS[B)V",
        "Das Ermitteln der Java-Klassen-Referenz NetworkParameter_Out ist fehlgeschlagen.",
        "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-NetworkParameter_Out ist fehlgeschlagen.",
        "_jobject* SystemBroadcastServicesJniAdapter::createInstance_NetworkParameter_Out(JNIEnv*, jint, jshort, "
        "_jbyteArray*)"};
    // jshort is promoted to int through the variadic NewObject, as JNI expects.
    return createResult(env, texts, networkParameterOutClass, networkParameterOutConstructor, objectType,
                        static_cast<jint>(propertyId), data);
}

// ---------------------------------------------------------------------------------------
// Single devices.

void SystemBroadcastServicesJniAdapter::domainAddressSerialNumberWrite(JNIEnv* env, jobject, jlong serialNumber,
                                                                       jlong domainAddress, jboolean validate)
{
    // Serves both as the place given to the error handling and as the label for logProperties. The
    // table below it includes WriteDomainAddrFailedException, which the read has no entry for.
    static const char* const sig = "void SystemBroadcastServicesJniAdapter::domainAddressSerialNumberWrite(JNIEnv*, "
                                   "_jobject*, jlong, jlong, jboolean)";
    vostrel::runAdapterOperation<void>(*this, env, sig, SystemBroadcastFailed,
                                       {{isException<kit::WriteDomainAddrFailedException>, WriteDomainAddrFailed},
                                        {isException<kit::ResponseTimeoutException>, ResponseTimeout},
                                        {isException<kit::DeviceErrorException>, DeviceError}},
                                       [&] {
                                           // Fetched inside the lambda, so a missing port or
                                           // helper is reported through runAdapterOperation and no
                                           // C++ exception leaves the native method from here.
                                           const auto& servicePort = requireServicePort();
                                           JniHelperFunctions& helper = requireHelper();
                                           // The serial number passes requireSerialNumber, while
                                           // the domain address below is only converted. This
                                           // happens before the service object exists, so a
                                           // refused number starts nothing.
                                           const std::vector<unsigned char> serial =
                                               sixBytes(requireSerialNumber(serialNumber));
                                           kit::DomainAddressSerialNumberWrite service(servicePort);
                                           // jboolean is a byte, and the comparison makes any
                                           // nonzero value true.
                                           service.run(serial, sixBytes(helper.ConvertSerialNumberToVector(domainAddress)),
                                                       validate != 0);
                                           // Reached only when run returned normally; a failed run
                                           // skips this log entry.
                                           logProperties(sig, service);
                                       });
}

jobject SystemBroadcastServicesJniAdapter::domainAddressSerialNumberRead(JNIEnv* env, jobject, jlong serialNumber)
{
    static const char* const sig =
        "_jobject* SystemBroadcastServicesJniAdapter::domainAddressSerialNumberRead(JNIEnv*, _jobject*, jlong)";
    return vostrel::runAdapterOperation<jobject>(
        *this, env, sig, SystemBroadcastFailed,
        {{isException<kit::ResponseTimeoutException>, ResponseTimeout},
         {isException<kit::DeviceErrorException>, DeviceError}},
        [&]() -> jobject {
            const auto& servicePort = requireServicePort();
            JniHelperFunctions& helper = requireHelper();
            const std::vector<unsigned char> serial = sixBytes(requireSerialNumber(serialNumber));
            kit::DomainAddressSerialNumberRead service(servicePort);
            service.run(serial);
            logProperties(sig, service);
            // Built from the service, so it has to follow run, which obtains the answer.
            kit::DomainAddressSerialNumberRead_Out out(service);
            // The serial number and domain address are byte sequences and need the helper to
            // become jlong; the individual address is only cast. The serial number comes from the
            // answer, not from the argument.
            return createInstance_DomainAddressReadServices_Out(
                env, helper.ConvertSerialNumberFromVector(out.getSerialNumber()),
                helper.ConvertSerialNumberFromVector(out.getDomainAddress()),
                static_cast<jlong>(out.getIndividualAddress()));
        });
}

// Shared body of the network-parameter read and write. Service needs a run taking an unsigned
// short, an unsigned char and the bytes; Out must be constructible from Service and offer bytes(),
// getObjectType() and getPropertyId().
template <typename Service, typename Out>
jobject SystemBroadcastServicesJniAdapter::networkParameter(JNIEnv* env, const char* sig, jint objectType,
                                                            jshort propertyId, jbyteArray bytes)
{
    return vostrel::runAdapterOperation<jobject>(
        *this, env, sig, SystemBroadcastFailed,
        {{isException<kit::ResponseTimeoutException>, ResponseTimeout},
         {isException<kit::ObjectTypeNotSupportedException>, ObjectTypeNotSupported},
         {isException<kit::PropertyIdNotSupportedException>, PropertyIdNotSupported},
         {isException<kit::DeviceErrorException>, DeviceError},
         {isException<kit::NegativeResponseException>, NegativeResponse}},
        [&]() -> jobject {
            const auto& servicePort = requireServicePort();
            JniHelperFunctions& helper = requireHelper();
            const std::vector<unsigned char> input = helper.ConvertByteArrayToVector(env, bytes);
            Service service(servicePort);
            // Only the low 16 and the low 8 bits go on: an objectType of 65547 (0x1000B) becomes
            // 11, a propertyId of 300 (0x12C) becomes 44. Larger values are cut, not refused.
            service.run(static_cast<unsigned short>(objectType & 0xFFFF), static_cast<unsigned char>(propertyId & 0xFF),
                        input);
            logProperties(sig, service);
            Out out(service);
            // The holder keeps the array alive while the result object is built and frees this
            // local reference on return.
            vostrel::ScopedLocalRef<jbyteArray> data(env, helper.CreateByteArrayAndConvertFromVector(env, out.bytes()));
            if (!data)
            {
                // A failed allocation can leave a Java error pending, which has to go before the
                // exception thrown next can be turned into a Java one.
                env->ExceptionClear();
                throw Poco::NullPointerException(
                    "Das Erzeugen der Java-ByteArray Instanz für das Datenpaket ist fehlgeschlagen.");
            }
            // A property ID above 127 stays positive in a jshort: 200 remains 200, where a Java
            // byte would show -56.
            return createInstance_NetworkParameter_Out(env, static_cast<jint>(out.getObjectType()),
                                                       static_cast<jshort>(out.getPropertyId()), data.get());
        });
}

namespace {

// The answer's bytes under one name for both network-parameter services.
struct WriteAnswer : kit::NetworkParameterWriteSystemBroadcast_Out {
    using NetworkParameterWriteSystemBroadcast_Out::NetworkParameterWriteSystemBroadcast_Out;
    // The inherited constructors let networkParameter build this type from the service just like
    // its base.
    std::vector<unsigned char> bytes() const { return getValue(); }
};
struct ReadAnswer : kit::NetworkParameterReadSystemBroadcast_Out {
    using NetworkParameterReadSystemBroadcast_Out::NetworkParameterReadSystemBroadcast_Out;
    // Test info and result come as one sequence and reach Java unsplit in a single byte array.
    std::vector<unsigned char> bytes() const { return getTestInfoAndResult(); }
};

}  // namespace

// Service and answer type belong together, since the answer is constructed from the service; the
// pair is the only choice made here besides the signature text.
jobject SystemBroadcastServicesJniAdapter::networkParameterWrite(JNIEnv* env, jobject, jint objectType,
                                                                 jshort propertyId, jbyteArray value)
{
    return networkParameter<kit::NetworkParameterWriteSystemBroadcast, WriteAnswer>(
        env, "_jobject* SystemBroadcastServicesJniAdapter::networkParameterWrite(JNIEnv*, _jobject*, jint, jshort, "
             "_jbyteArray*)",
        objectType, propertyId, value);
}

// testInfo takes the place that the value has in the write: converted to a vector, it is the third
// argument of run.
jobject SystemBroadcastServicesJniAdapter::networkParameterRead(JNIEnv* env, jobject, jint objectType,
                                                                jshort propertyId, jbyteArray testInfo)
{
    return networkParameter<kit::NetworkParameterReadSystemBroadcast, ReadAnswer>(
        env, "_jobject* SystemBroadcastServicesJniAdapter::networkParameterRead(JNIEnv*, _jobject*, jint, jshort, "
             "_jbyteArray*)",
        objectType, propertyId, testInfo);
}
