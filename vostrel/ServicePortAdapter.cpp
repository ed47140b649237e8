/*
 * Holds one service port and one JNI helper for a broadcast adapter and turns the absence of
 * either into a log entry, a false result or an exception. The constructor makes the port,
 * createHelperInstances makes the helper, and the require functions hand them out to a running
 * call. For tear-down cancelCalls closes the port and destroyHelperInstances frees the helper. The
 * helper has to go before the adapter does, because the destructor has no JNIEnv to release it
 * with.
 */
#include "vostrel/ServicePortAdapter.h"

#include "vostrel/JavaCallback.h"
#include "vostrel/JniHelperFunctions.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/connector/KitLog.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/utility/PropertyCollection.h"

#include <Poco/Exception.h>

#include <cstdint>
#include <limits>

namespace vostrel {

namespace {
const char* const NoServicePort = "Keine gültige ServicePort-Instanz vorhanden.";
const char* const NoJniHelper = "Keine gültige JniHelperFunctions-Instanz vorhanden.";
const char* const NoSerialPort = "Keine gültige FT12SerialPort-Instanz vorhanden.";
}  // namespace

// The texts are kept by reference, so the caller's object must outlive the adapter.
ServicePortAdapter::ServicePortAdapter(const ServicePortAdapterTexts& texts,
                                       std::shared_ptr<zadode::access::FT12_SerialPort> port)
    : texts(texts), servicePort(), jniHelper(nullptr), gate(std::make_shared<zadode::utility::CallGate>()) {
    // A missing port does not make construction fail: servicePort stays empty,
    // createHelperInstances then returns false and requireServicePort throws.
    if (!port) {
        log(Poco::Message::PRIO_ERROR, texts.constructorSignature, NoSerialPort);
        return;
    }
    servicePort = std::make_shared<zadode::services::ServicePort>(port);
    log(Poco::Message::PRIO_INFORMATION, texts.constructorSignature, "ServicePort-Instanz erzeugt.");
}

ServicePortAdapter::~ServicePortAdapter() {
    if (servicePort) {
        // Gives up only this adapter's share: a caller that copied the shared_ptr keeps the port
        // object alive.
        servicePort.reset();
        log(Poco::Message::PRIO_INFORMATION, texts.destructorSignature, "ServicePort-Instanz gelöscht.");
    } else {
        log(Poco::Message::PRIO_WARNING, texts.destructorSignature, texts.destructorWithoutPortText);
    }
}

bool ServicePortAdapter::createHelperInstances(JNIEnv* env, jobject /*proxy: not used*/) {
    if (!servicePort) {
        log(Poco::Message::PRIO_WARNING, texts.createHelpersSignature,
            Poco::NullPointerException(NoServicePort).displayText());
        // The call is virtual, so an override in a derived class runs here too; this class's
        // version returns at once without a helper.
        destroyHelperInstances(env);
        return false;
    }
    // A repeated call keeps the existing helper, so references from requireHelper stay valid.
    if (jniHelper == nullptr) jniHelper = new JniHelperFunctions();
    return true;
}

void ServicePortAdapter::destroyHelperInstances(JNIEnv* env) {
    if (jniHelper == nullptr) return;
    // Destroy needs the live object and a JNIEnv, so it comes before the delete. The null pointer
    // afterwards makes a second call harmless to repeat and lets requireHelper throw.
    jniHelper->Destroy(env);
    delete jniHelper;
    jniHelper = nullptr;
}

void ServicePortAdapter::ThrowJavaException(JNIEnv* env, std::string signature, std::string message, int errorCode,
                                            const char* javaClass) {
    const std::string text = createExceptionMessageStringWithErrorCode(signature, message, errorCode);
    if (jniHelper != nullptr) {
        // The null test comes first so that ExceptionCheck is not called through a null env; that
        // case is logged as well.
        if (env != nullptr && !env->ExceptionCheck()) {
            jniHelper->ThrowExceptionByName(env, javaClass, text.c_str());
        } else {
            // A Java exception is pending already (a builder raised it): keep it.
            log(Poco::Message::PRIO_ERROR, signature, text);
        }
        return;
    }
    // Two entries are written: the error that Java will not see, then the reason why it could not
    // be raised.
    log(Poco::Message::PRIO_ERROR, signature, text);
    log(Poco::Message::PRIO_ERROR, texts.throwSignature, NoJniHelper);
}

const std::shared_ptr<zadode::services::ServicePort>& ServicePortAdapter::requireServicePort() const {
    if (!servicePort) throw Poco::NullPointerException(NoServicePort);
    return servicePort;
}

JniHelperFunctions& ServicePortAdapter::requireHelper() const {
    if (jniHelper == nullptr) throw Poco::NullPointerException(NoJniHelper);
    return *jniHelper;
}

std::vector<unsigned char> ServicePortAdapter::requireSerialNumber(jlong serialNumber) const {
    // The mask looks at the low 48 bits only: 0x0001000000000000 is refused although the long is
    // not 0, while -1 becomes 0xFFFFFFFFFFFF and passes. The test precedes requireHelper, so a bad
    // number is reported even when the helper is missing.
    if ((static_cast<std::uint64_t>(serialNumber) & 0xFFFFFFFFFFFFull) == 0)
        throw zadode::services::InvalidInputParameterException(zadode::services::keys::SerialNumber_In);
    return requireHelper().ConvertSerialNumberToVector(serialNumber);
}

unsigned int ServicePortAdapter::requireWaitTime(jlong milliseconds) {
    // 0 and 2147483647 pass, 2147483648 is refused; within these bounds the cast below loses
    // nothing.
    if (milliseconds < 0 || milliseconds > std::numeric_limits<int>::max())
        throw zadode::services::InvalidInputParameterException(zadode::services::keys::WaitTime_In);
    return static_cast<unsigned int>(milliseconds);
}

void ServicePortAdapter::log(Poco::Message::Priority prio, const std::string& signature,
                             const std::string& text) {
    ZADODE_KIT_LOG(texts.logger, prio, createLogMessageString(signature, text));
}

void ServicePortAdapter::logProperties(const std::string& signature,
                                       const zadode::utility::PropertyCollection& service) {
    ZADODE_KIT_LOG(texts.logger, Poco::Message::PRIO_INFORMATION,
                   createLogMessageString(signature, service.toString()));
}

bool ServicePortAdapter::clearJavaException(JNIEnv* env, const std::string& signature, const char* function) {
    if (!env->ExceptionCheck()) return false;
    log(Poco::Message::PRIO_ERROR, signature,
        std::string("Eine JNI-Exception wurde beim Aufruf der Funktion ") + function + " geworfen.");
    // Describing must precede clearing, since afterwards no exception is left to print.
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

void ServicePortAdapter::cancelCalls() {
    // The port is closed but not reset, so calls still using the reference from requireServicePort
    // keep a valid object.
    if (servicePort) servicePort->close();
}

bool ServicePortAdapter::mayTearDownOnCurrentThread() const {
    if (JavaCallbackFrame::onNativeCallbackThread()) return false;
    // Without a service port only the callback test above can forbid the tear-down.
    return !(servicePort && servicePort->getAccessPort().isSignalThread());
}

}  // namespace vostrel
