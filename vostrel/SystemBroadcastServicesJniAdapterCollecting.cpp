// The operations of SystemBroadcastServicesJniAdapter that collect the answers
// of any number of devices during a wait time (the kit's collectors run with
// the port's signals on, under its counted guard), and the programming-mode
// write built on them.
#include "vostrel/SystemBroadcastServicesJniAdapter.h"

#include "services/FindJustPoweredDevices.h"
#include "vostrel/AdapterOperation.h"
#include "vostrel/BroadcastJavaClasses.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/services/DomainAddressProgModeRead.h"
#include "zadode/services/DomainAddressProgModeWrite.h"
#include "zadode/services/DomainAddressSelectiveRead.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

using namespace vostrel::broadcastjni;
namespace kit = zadode::services;
using vostrel::isException;

namespace {

// Same conversion as for the single-device write: jlong to bytes, then through SixByteArray. The
// helper is a parameter because the selective read uses the adapter's own and the programming-mode
// write a local one.
std::vector<unsigned char> domainAddressBytes(JniHelperFunctions& helper, jlong value)
{
    return zadode::knx::SixByteArray(helper.ConvertSerialNumberToVector(value)).toVector();
}

}  // namespace

// Shared body of the three collecting reads. The callback supplies only the service's own run
// arguments; logging, checking the answer and building the Java list happen here. No table of kit
// exceptions is passed, unlike in the single-device operations.
template <typename Service, typename Out, typename Run>
jobject SystemBroadcastServicesJniAdapter::collect(JNIEnv* env, const char* sig, const char* outputCheckText,
                                                   Run&& run)
{
    return vostrel::runAdapterOperation<jobject>(*this, env, sig, SystemBroadcastFailed, [&]() -> jobject {
        const auto& servicePort = requireServicePort();
        JniHelperFunctions& helper = requireHelper();
        Service service(servicePort);
        // Has to come before Out is built, because Out takes the collected answers from the
        // service.
        run(service, helper);
        logProperties(sig, service);

        Out out(service);
        // Three parallel sequences: index i in each describes the same device. They belong to out,
        // which therefore has to stay in scope until the loop has ended.
        const auto& serialNumbers = out.getSerialNumbers();
        const auto& domainAddresses = out.getDomainAddresses();
        const auto& individualAddresses = out.getIndividualAddresses();
        // The number of elements to build, not const because unusable answers set it to zero
        // below.
        std::size_t n = serialNumbers.size();
        // No answer is not a failure: Java receives an empty list, not null and no exception.
        if (n == 0)
        {
            log(Poco::Message::PRIO_INFORMATION, sig, "Kein Gerät ist im Programmiermodus!");
        }
        else if (individualAddresses.size() != n || domainAddresses.size() != n)
        {
            // Without equal counts the entries cannot be matched to devices, and the loop would
            // index past the shorter sequence.
            log(Poco::Message::PRIO_ERROR, sig, outputCheckText);
            log(Poco::Message::PRIO_INFORMATION, sig, "Kein Gerät ist im Programmiermodus!");
            // With 3 serial numbers, 3 domain addresses and 2 individual addresses, for example,
            // even the first two devices are dropped; Java gets an empty list and only the log
            // tells why.
            n = 0;
        }

        // Both are filled in by CreateJavaUtilArrayList along with the list, so the add method
        // need not be looked up for each element.
        jclass listClass = nullptr;
        jmethodID add = nullptr;
        jobject list = helper.CreateJavaUtilArrayList(env, listClass, add);
        if (list == nullptr || listClass == nullptr || add == nullptr)
            throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
        // From here on a throw inside the loop frees the list, so a half-filled one is not handed
        // out.
        vostrel::ScopedLocalRef<jobject> result(env, list);
        for (std::size_t i = 0; i < n; ++i)
        {
            // One local reference per answer, deleted before the next.
            vostrel::ScopedLocalRef<jobject> element(
                env, createInstance_DomainAddressReadServices_Out(
                         env, helper.ConvertSerialNumberFromVector(serialNumbers[i]),
                         helper.ConvertSerialNumberFromVector(domainAddresses[i]),
                         static_cast<jlong>(individualAddresses[i])));
            // One element that cannot be built ends the whole operation; it is not skipped, since
            // the list would then silently lack a device.
            if (!element)
                throw Poco::NullPointerException(
                    "Es konnte keine gültige Instanz der Java-Klasse DomainAddressReadServices_Out erzeugt werden.");
            // ArrayList.add returns a boolean, hence this call variant. The value is ignored
            // because ArrayList.add has no false result.
            env->CallBooleanMethod(list, add, element.get());
            // An error raised by add must not stay pending while the next round makes further JNI
            // calls. The loop goes on, so that device is then absent from the list.
            clearJavaException(env, sig, "CallObjectMethod");
        }
        // Gives up ownership, otherwise the holder would delete the very reference that is
        // returned to Java.
        return result.release();
    });
}

jobject SystemBroadcastServicesJniAdapter::domainAddressProgModeRead(JNIEnv* env, jobject, jint waitTime)
{
    return collect<kit::DomainAddressProgModeRead, kit::DomainAddressProgModeRead_Out>(
        env, "_jobject* SystemBroadcastServicesJniAdapter::domainAddressProgModeRead(JNIEnv*, _jobject*, jint)",
        "DomainAddressProgModeRead_Out is invalid! Count of serialNumbers, domainAddresses and individualAddresses "
        "not equal!",
        [&](kit::DomainAddressProgModeRead& service, JniHelperFunctions&) {
            // The cast keeps the bits: a waitTime of 5 stays 5, but -1 would arrive as 4294967295,
            // so the time has to be non-negative. The same holds for the other operations with a
            // wait time.
            service.run(static_cast<unsigned int>(waitTime));
        });
}

jobject SystemBroadcastServicesJniAdapter::domainAddressSelectiveRead(JNIEnv* env, jobject, jshort type,
                                                                      jlong startDomainAddress,
                                                                      jlong endDomainAddress, jint waitTime)
{
    return collect<kit::DomainAddressSelectiveRead, kit::DomainAddressSelectiveRead_Out>(
        env,
        "_jobject* SystemBroadcastServicesJniAdapter::domainAddressSelectiveRead(JNIEnv*, _jobject*, jshort, jlong, "
        "jlong, jint)",
        "DomainAddressSelectiveRead_Out is invalid! Count of serialNumbers, domainAddresses and individualAddresses "
        "not equal!",
        [&](kit::DomainAddressSelectiveRead& service, JniHelperFunctions& helper) {
            // Only the low 8 bits of type are used, so 257 (0x101) becomes 1. Start and end
            // address are converted separately and passed on in the given order, without being
            // compared here.
            service.run(static_cast<unsigned char>(type & 0xFF), domainAddressBytes(helper, startDomainAddress),
                        domainAddressBytes(helper, endDomainAddress), static_cast<unsigned int>(waitTime));
        });
}

jobject SystemBroadcastServicesJniAdapter::findJustPoweredDevices(JNIEnv* env, jobject, int waitTime)
{
    // Differs from the programming-mode read only in service, answer type and texts; a change to
    // collect reaches both.
    return collect<kit::FindJustPoweredDevices, kit::FindJustPoweredDevices_Out>(
        env, "_jobject* SystemBroadcastServicesJniAdapter::findJustPoweredDevices(JNIEnv*, _jobject*, int)",
        "FindJustPoweredDevices_Out is invalid! Count of serialNumbers, domainAddresses and individualAddresses not "
        "equal!",
        [&](kit::FindJustPoweredDevices& service, JniHelperFunctions&) {
            service.run(static_cast<unsigned int>(waitTime));
        });
}

void SystemBroadcastServicesJniAdapter::domainAddressProgModeWrite(JNIEnv* env, jobject, jlong domainAddress,
                                                                   jboolean checkOnlyOne, jboolean validate,
                                                                   jint waitTime)
{
    static const char* const sig = "void SystemBroadcastServicesJniAdapter::domainAddressProgModeWrite(JNIEnv*, "
                                   "_jobject*, jlong, jboolean, jboolean, jint)";
    // Not run through collect, as there is no list to return. The exceptions for no device and for
    // more than one device in programming mode are mapped only in this operation.
    vostrel::runAdapterOperation<void>(*this, env, sig, SystemBroadcastFailed,
                                       {{isException<kit::NoDeviceInProgModeException>, NoDeviceInProgMode},
                                        {isException<kit::MoreDevicesInProgModeException>, MoreDevicesInProgMode},
                                        {isException<kit::WriteDomainAddrFailedException>, WriteDomainAddrFailed},
                                        {isException<kit::ResponseTimeoutException>, ResponseTimeout}},
                                       [&] {
                                           const auto& servicePort = requireServicePort();
                                           kit::DomainAddressProgModeWrite service(servicePort);
                                           // The conversion needs no helper state: a helper of its own.
                                           JniHelperFunctions convert;
                                           // The two flags sit side by side as plain bools, so
                                           // swapping them would still compile: checkOnlyOne comes
                                           // before validate.
                                           service.run(domainAddressBytes(convert, domainAddress), checkOnlyOne != 0,
                                                       validate != 0, static_cast<unsigned int>(waitTime));
                                           // Logs only a run that ended without an exception.
                                           logProperties(sig, service);
                                       });
}
