// The three callbacks into the Java proxy. They run on the kit's signal thread and on the
// heart-beat thread, each through the library's callback frame (attach, cached method id,
// call, Java exception logged and cleared, detach).
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "vostrel/JavaCallback.h"
#include "vostrel/JniHelperFunctions.h"

#include <Poco/Exception.h>

namespace {
const vostrel::CallbackTexts SleepModeDisabledTexts = {
    sleepmode::Logger, "DeviceSleepModeControllerProxy", "onDeviceSleepModeDisabled", "(JZ)V",
    "void DeviceSleepModeControllerJniAdapter::onDeviceSleepModeDisabled(jlong, bool)", "onDeviceSleepModeDisabled"};
// The method-id failure text of this callback names the method with a capital O.
const vostrel::CallbackTexts ReceiveStateChangedTexts = {
    sleepmode::Logger, "DeviceSleepModeControllerProxy", "onDeviceReceiveStateChanged", "(JZ)V",
    "void DeviceSleepModeControllerJniAdapter::onDeviceReceiveStateChanged(jlong, bool)",
    "onDeviceReceiveStateChanged"};
const vostrel::CallbackTexts LocalisationReportTexts = {
    sleepmode::Logger, "DeviceSleepModeControllerProxy", "onLocalisationReport", "(J)V",
    "void DeviceSleepModeControllerJniAdapter::onLocalisationReport(VectorSerialNumber)", "onLocalisationReport"};

// The frame's lookup failure names the Java method; this callback's text spells it
// "(OnDeviceReceiveStateChanged)".
const char* const ReceiveStateLookupFailure =
    "Das Ermitteln der Methoden-ID (OnDeviceReceiveStateChanged) der Java-Klasse-DeviceSleepModeControllerProxy ist "
    "fehlgeschlagen.";
}  // namespace

void DeviceSleepModeControllerJniAdapter::onDeviceSleepModeDisabled(jlong serialNumber, bool withResponse) {
    // The receive path and the heart beat may report at once; Java hears one at a time.
    try {
        Poco::FastMutex::ScopedLock lock(callbackMutex);
        vostrel::JavaCallbackFrame frame(SleepModeDisabledTexts);
        frame.run([&](vostrel::JavaCallbackFrame& f) {
            f.enter(javaVM, proxyRef, onDeviceSleepModeDisabledMethod);
            f.callVoid(serialNumber, static_cast<jboolean>(withResponse ? JNI_TRUE : JNI_FALSE));
        });
    } catch (...) {
        sleepmode::reportUnexpected("onDeviceSleepModeDisabled");
    }
}

void DeviceSleepModeControllerJniAdapter::onDeviceReceiveStateChanged(jlong serialNumber, bool answered) {
    vostrel::JavaCallbackFrame frame(ReceiveStateChangedTexts);
    frame.run([&](vostrel::JavaCallbackFrame& f) {
        try {
            f.enter(javaVM, proxyRef, onDeviceReceiveStateChangedMethod);
        } catch (const Poco::NullPointerException& e) {
            // Only the method lookup carries the capitalised name; the other failures pass as they are.
            if (e.message().find("(onDeviceReceiveStateChanged)") != std::string::npos)
                throw Poco::NullPointerException(ReceiveStateLookupFailure, 0);
            throw;
        }
        f.callVoid(serialNumber, static_cast<jboolean>(answered ? JNI_TRUE : JNI_FALSE));
    });
}

void DeviceSleepModeControllerJniAdapter::onLocalisationReport(VectorSerialNumber serialNumber) {
    // Precondition failures are logged here; any other failure goes to the receive path.
    std::exception_ptr failure;
    {
        vostrel::JavaCallbackFrame frame(LocalisationReportTexts);
        frame.run([&](vostrel::JavaCallbackFrame& f) {
            f.enter(javaVM, proxyRef, onLocalisationReportMethod);
            try {
                requireJniHelper();
                const jlong value = jniHelper->ConvertSerialNumberFromVector(serialNumber);
                f.callVoid(value);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    }  // the thread is detached here, before the failure goes on
    if (failure) std::rethrow_exception(failure);
}
