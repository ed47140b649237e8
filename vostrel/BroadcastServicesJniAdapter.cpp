/*
 * Runs the KNX broadcast services for a Java proxy, with a new service object for each call. Every
 * operation hands its work as a lambda to runAdapterOperation, so that a POCO exception from the
 * argument checks, the service or the result conversion becomes a Java exception. Inside the
 * lambda the service port is obtained first, then the service runs, its properties are logged and
 * a result, where there is one, is converted for Java. Nothing from one call is kept in this class
 * for the next.
 */
#include "vostrel/BroadcastServicesJniAdapter.h"

#include "services/WriteLocalisationMode.h"
#include "vostrel/AdapterOperation.h"
#include "vostrel/BroadcastJavaClasses.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/services/IndividualAddressProgModeRead.h"
#include "zadode/services/IndividualAddressProgModeWrite.h"
#include "zadode/services/IndividualAddressSerialNumberRead.h"
#include "zadode/services/IndividualAddressSerialNumberWrite.h"
#include "zadode/services/NetworkParameterWriteBroadcast.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

using namespace vostrel::broadcastjni;
namespace kit = zadode::services;
using vostrel::isException;

namespace {

// The entries are matched to the structure's members by position alone, so their order has to
// follow its declaration. The signature texts are fixed strings and do not follow a change to the
// functions they describe.
const vostrel::ServicePortAdapterTexts Texts = {
    "vostrel.BroadcastServicesJniAdapter",
    "BroadcastServicesJniAdapter::BroadcastServicesJniAdapter(std::tr1::shared_ptr<zadode::access::FT12_SerialPort>)",
    "virtual BroadcastServicesJniAdapter::~BroadcastServicesJniAdapter()",
    "bool BroadcastServicesJniAdapter::createHelperInstances(JNIEnv*, _jobject*)",
    "virtual void BroadcastServicesJniAdapter::ThrowJavaException(JNIEnv*, std::string, std::string, int, const char*)",
    "Keine gültige FT12SerialPort-Instanz vorhanden."};

// Individual addresses are 16 bits: the low 16 bits of the Java value.
unsigned short individualAddress(jlong value)
{
    // Higher bits are dropped without an error: 0x11101 becomes 0x1101, and -1 becomes 0xFFFF.
    return static_cast<unsigned short>(value & 0xFFFF);
}

// The 6 bytes as the kit's six-byte value hands them on.
std::vector<unsigned char> sixBytes(const std::vector<unsigned char>& bytes)
{
    return zadode::knx::SixByteArray(bytes).toVector();
}

}  // namespace

BroadcastServicesJniAdapter::BroadcastServicesJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port)
    : ServicePortAdapter(Texts, port)
{
}

BroadcastServicesJniAdapter::~BroadcastServicesJniAdapter() = default;

jobject BroadcastServicesJniAdapter::individualAddressProgModeRead(JNIEnv* env, jobject, jlong waitTime)
{
    static const char* const sig =
        "_jobject* BroadcastServicesJniAdapter::individualAddressProgModeRead(JNIEnv*, _jobject*, jlong)";
    return vostrel::runAdapterOperation<jobject>(*this, env, sig, BroadcastFailed, [&]() -> jobject {
        // Port, helper and wait time are obtained before the service exists, so an exception from
        // any of these steps leaves the lambda before run is called.
        const auto& servicePort = requireServicePort();
        JniHelperFunctions& helper = requireHelper();
        const unsigned int wait = requireWaitTime(waitTime);
        kit::IndividualAddressProgModeRead service(servicePort);
        service.run(wait);
        logProperties(sig, service);
        // The list is copied into a local vector because the accessor object is a temporary that
        // is gone at the end of this statement.
        const std::vector<unsigned short> addresses =
            kit::IndividualAddressProgModeRead_Out(service).getIndividualAddresses();
        // No device in programming mode is a normal outcome here: it is logged, and Java receives
        // an empty list rather than an exception or null.
        if (addresses.empty())
            log(Poco::Message::PRIO_INFORMATION, sig, "Kein Gerät ist im Programmiermodus!");

        // The helper fills in the class and the add method through these two variables, so all
        // three results are checked before the list is used.
        jclass listClass = nullptr;
        jmethodID add = nullptr;
        jobject list = helper.CreateJavaUtilArrayList(env, listClass, add);
        if (list == nullptr || listClass == nullptr || add == nullptr)
            throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
        // Owns the list's local reference until release, so that a throw inside the loop does not
        // leave it behind.
        vostrel::ScopedLocalRef<jobject> result(env, list);
        for (unsigned short address : addresses)
        {
            // The boxed value's reference ends with each pass. Otherwise the local references
            // would grow with the number of devices, and JNI guarantees room for only 16 by
            // default. Widening from an unsigned 16-bit value keeps the number between 0 and
            // 65535, never negative.
            vostrel::ScopedLocalRef<jobject> value(env, helper.CreateJavaLangLong(env, static_cast<jlong>(address)));
            if (!value)
                throw Poco::NullPointerException("Die Java-Instanz java.lang.Long konnte nicht erzeugt werden!");
            // The boolean result can be ignored, since ArrayList.add returns true whenever it
            // returns at all.
            env->CallBooleanMethod(list, add, value.get());
            // Has to follow the call directly: most JNI functions must not be called while a Java
            // exception is pending, and the next pass creates another object.
            clearJavaException(env, sig, "CallObjectMethod");
        }
        // Gives up ownership, so the wrapper's destructor does not delete the reference that is
        // being returned.
        return result.release();
    });
}

void BroadcastServicesJniAdapter::individualAddressProgModeWrite(JNIEnv* env, jobject, jlong newIndividualAddress,
                                                                 jboolean checkOnlyOne, jboolean validate,
                                                                 jint waitTime)
{
    static const char* const sig = "void BroadcastServicesJniAdapter::individualAddressProgModeWrite(JNIEnv*, "
                                   "_jobject*, jlong, jboolean, jboolean, jint)";
    // The rows are tried from top to bottom and the first match decides, so a derived exception
    // type has to stand before its base. A timeout reaches Java as ResponseTimeout, while a POCO
    // exception that no row matches becomes BroadcastFailed.
    vostrel::runAdapterOperation<void>(*this, env, sig, BroadcastFailed,
                                       {{isException<kit::NoDeviceInProgModeException>, NoDeviceInProgMode},
                                        {isException<kit::MoreDevicesInProgModeException>, MoreDevicesInProgMode},
                                        {isException<kit::WriteIndAddrFailedException>, WriteIndAddrFailed},
                                        {isException<kit::ResponseTimeoutException>, ResponseTimeout}},
                                       [&] {
                                           kit::IndividualAddressProgModeWrite service(requireServicePort());
                                           service.run(individualAddress(newIndividualAddress), checkOnlyOne != 0,
                                                       validate != 0, static_cast<unsigned int>(waitTime));
                                           // Reached only when run returns normally; after an
                                           // exception no properties are logged.
                                           logProperties(sig, service);
                                       });
}

jlong BroadcastServicesJniAdapter::individualAddressSerialNumberRead(JNIEnv* env, jobject, jlong serialNumber)
{
    static const char* const sig =
        "jlong BroadcastServicesJniAdapter::individualAddressSerialNumberRead(JNIEnv*, _jobject*, jlong)";
    // The returned number counts only if no Java exception is pending, because a failure also
    // returns a value, the one from FailureValue.
    return vostrel::runAdapterOperation<jlong>(*this, env, sig, BroadcastFailed,
                                               {{isException<kit::ResponseTimeoutException>, ResponseTimeout},
                                                {isException<kit::DeviceErrorException>, DeviceError}},
                                               [&]() -> jlong {
                                                   kit::IndividualAddressSerialNumberRead service(requireServicePort());
                                                   // The serial number is checked and converted before
                                                   // run is entered, so a rejected number never starts
                                                   // the exchange.
                                                   service.run(sixBytes(requireSerialNumber(serialNumber)));
                                                   logProperties(sig, service);
                                                   // Java gets the plain number, not the dotted
                                                   // notation: address 1.1.1, which is 0x1101, arrives
                                                   // as 4353.
                                                   return static_cast<jlong>(
                                                       kit::IndividualAddressSerialNumberRead_Out(service)
                                                           .getIndividualAddress());
                                               });
}

void BroadcastServicesJniAdapter::individualAddressSerialNumberWrite(JNIEnv* env, jobject, jlong serialNumber,
                                                                     jlong newIndividualAddress, jboolean validate)
{
    static const char* const sig = "void BroadcastServicesJniAdapter::individualAddressSerialNumberWrite(JNIEnv*, "
                                   "_jobject*, jlong, jlong, jboolean)";
    // Unlike the read, this list also has a row for a failed address write, so Java can tell that
    // case from a timeout or a device error.
    vostrel::runAdapterOperation<void>(*this, env, sig, BroadcastFailed,
                                       {{isException<kit::WriteIndAddrFailedException>, WriteIndAddrFailed},
                                        {isException<kit::ResponseTimeoutException>, ResponseTimeout},
                                        {isException<kit::DeviceErrorException>, DeviceError}},
                                       [&] {
                                           kit::IndividualAddressSerialNumberWrite service(requireServicePort());
                                           service.run(sixBytes(requireSerialNumber(serialNumber)),
                                                       individualAddress(newIndividualAddress), validate != 0);
                                           logProperties(sig, service);
                                       });
}

void BroadcastServicesJniAdapter::networkParameterWriteBroadcast(JNIEnv* env, jobject, jint objectType,
                                                                 jshort propertyId, jbyteArray value)
{
    static const char* const sig = "void BroadcastServicesJniAdapter::networkParameterWriteBroadcast(JNIEnv*, "
                                   "_jobject*, jint, jshort, _jbyteArray*)";
    // Without a catch list, every POCO exception from this work becomes BroadcastFailed, timeouts
    // included.
    vostrel::runAdapterOperation<void>(*this, env, sig, BroadcastFailed, [&] {
        const auto& servicePort = requireServicePort();
        // The bytes are copied out of the Java array before the service runs, so the exchange
        // itself does not touch the Java heap for them.
        const std::vector<unsigned char> bytes = requireHelper().ConvertByteArrayToVector(env, value);
        kit::NetworkParameterWriteBroadcast service(servicePort);
        // Both numbers are cut to the width the service takes, without a range error: object type
        // 0x10005 is sent as 5, and property 0x0133 as 0x33.
        service.run(static_cast<unsigned short>(objectType & 0xFFFF), static_cast<unsigned char>(propertyId & 0xFF),
                    bytes);
        logProperties(sig, service);
    });
}

void BroadcastServicesJniAdapter::writeLocalisationMode(JNIEnv* env, jobject, jboolean enable)
{
    static const char* const sig =
        "void BroadcastServicesJniAdapter::writeLocalisationMode(JNIEnv*, _jobject*, jboolean)";
    vostrel::runAdapterOperation<void>(*this, env, sig, BroadcastFailed, [&] {
        const auto& servicePort = requireServicePort();
        // The returned helper is not needed here; the call stays for its check alone, so that a
        // missing helper ends this operation as it does the others that ask for one.
        requireHelper();
        kit::WriteLocalisationMode service(servicePort);
        service.run(enable != 0);
        logProperties(sig, service);
    });
}
