/*
 * Builds and tears down the state that the adapter's device operations share, and holds the
 * helpers they call. The constructor sets up the service port and the Java class table without
 * touching JNI; createHelperInstances must follow to obtain the VM, the proxy reference and the
 * JNI helper. destroyHelperInstances gives these back and has to run before the destructor, which
 * has no JNIEnv to do it with. Operations first check for their service port and fetch the helper
 * through jni(), both of which throw a POCO exception when missing. ThrowJavaException turns a
 * failure into a Java exception, or into a log entry when that is impossible.
 */
#include "vostrel/DeviceServicesJniAdapter.h"

#include <cstdio>

#include "vostrel/DeviceServicesJniSupport.h"
#include "services/report/LocalisationReport.h"
#include "vostrel/JavaCallback.h"
#include "vostrel/JniHelperFunctions.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesErrorCodes.h"

using namespace deviceservicesjni;

namespace
{
#define DS_JAVA_PACKAGE "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/"
// The entry stores the bare pointers, so the texts must live as long as the adapter, which string
// literals do. Class reference and constructor start as null, meaning not looked up yet.
DeviceServicesJniAdapter::ResultClass resultClass(const char* className, const char* descriptor,
                                                  const char* classNotFound, const char* constructorNotFound)
{
    return DeviceServicesJniAdapter::ResultClass{className, descriptor, classNotFound, constructorNotFound,
                                                 nullptr, nullptr};
}
}

// Each descriptor must agree in order and type with the arguments its createInstance_ method
// passes. For RestartDeviceType1_Out, "(SI)V" stands for a jshort error code followed by a jint
// process time.
DeviceServicesJniAdapter::DeviceServicesJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port)
    : jniHelper(nullptr), javaVM(nullptr), proxyReference(nullptr),
      propertyValueOut(resultClass(
          DS_JAVA_PACKAGE "PropertyValue_Out", "(SSSS[B)V",
          "Das Ermitteln der Java-Klassen-Referenz PropertyValue_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-PropertyValue_Out ist fehlgeschlagen.")),
      onLocalisationReportMethod(nullptr),
      deviceDescriptorType2ReadOut(resultClass(
          DS_JAVA_PACKAGE "DeviceDescriptorType2Read_Out", "(IIIIIIIIIIII)V",
          "Das Ermitteln der Java-Klassen-Referenz DeviceDescriptorType2Read_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-DeviceDescriptorType2Read_Out ist "
          "fehlgeschlagen.")),
      functionPropertyOut(resultClass(
          DS_JAVA_PACKAGE "FunctionProperty_Out", "(SS[B)V",
          "Das Ermitteln der Java-Klassen-Referenz FunctionProperty_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-FunctionProperty_Out ist fehlgeschlagen.")),
      propertyDescriptionReadOut(resultClass(
          DS_JAVA_PACKAGE "PropertyDescriptionRead_Out", "(SSSZSSSS)V",
          "Das Ermitteln der Java-Klassen-Referenz PropertyDescriptionRead_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-PropertyDescriptionRead_Out ist "
          "fehlgeschlagen.")),
      restartDeviceType1Out(resultClass(
          DS_JAVA_PACKAGE "RestartDeviceType1_Out", "(SI)V",
          "Das Ermitteln der Java-Klassen-Referenz RestartDeviceType1_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-RestartDeviceType1_Out ist fehlgeschlagen.")),
      userMemoryOut(resultClass(
          DS_JAVA_PACKAGE "UserMemory_Out", "(JS[B)V",
          "Das Ermitteln der Java-Klassen-Referenz UserMemory_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-UserMemory_Out ist fehlgeschlagen.")),
      networkParameterReadDeviceOut(resultClass(
          DS_JAVA_PACKAGE "NetworkParameterReadDevice_Out", "(IS[B)V",
          "Das Ermitteln der Java-Klassen-Referenz NetworkParameterReadDevice_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-NetworkParameterReadDevice_Out ist "
          "fehlgeschlagen.")),
      readObjectLinkOut(resultClass(
          DS_JAVA_PACKAGE "ReadObjectLink_Out", "(SZJIIS)V",
          "Das Ermitteln der Java-Klassen-Referenz ReadObjectLink_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-ReadObjectLink_Out ist fehlgeschlagen.")),
      objectIndexReadOut(resultClass(
          DS_JAVA_PACKAGE "ObjectIndexRead_Out", "(ISS[B)V",
          "Das Ermitteln der Java-Klassen-Referenz ObjectIndexRead_Out ist fehlgeschlagen.",
          "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-ObjectIndexRead_Out ist fehlgeschlagen.")),
      gate(std::make_shared<zadode::utility::CallGate>())
{
    static const char* const sig =
        "DeviceServicesJniAdapter::DeviceServicesJniAdapter(std::tr1::shared_ptr<zadode::access::FT12_SerialPort>)";
    if (!port)
    {
        DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR,
                       createLogMessageString(sig, "Keine gültige FT12SerialPort-Instanz vorhanden."));
        // The object still comes into being, but without a service port: createHelperInstances
        // then returns false and requireServicePort throws.
        return;
    }
    // Also fills serialPort as a side effect, which mayTearDownOnCurrentThread relies on later.
    servicePort = CreateServicePort(port);
    if (servicePort)
        DS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "ServicePort-Instanz erzeugt."));
    else
        DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR,
                       createLogMessageString(sig, "ServicePort-Instanz konnte nicht erzeugt werden."));
}
#undef DS_JAVA_PACKAGE

DeviceServicesJniAdapter::~DeviceServicesJniAdapter()
{
    static const char* const sig = "virtual DeviceServicesJniAdapter::~DeviceServicesJniAdapter()";
    serialPort.reset();
    if (servicePort)
    {
        servicePort.reset();
        DS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "ServicePort-Instanz gelöscht."));
    }
    else
        DS_ADAPTER_LOG(Poco::Message::PRIO_WARNING, createLogMessageString(sig, NoServicePort));
    // Deleted without its helpers' tear-down: the report still ends here. Nothing leaves.
    try
    {
        endLocalisationReport();
    }
    catch (...)
    {
    }
}

std::shared_ptr<zadode::services::ServicePort> DeviceServicesJniAdapter::CreateServicePort(
    std::shared_ptr<zadode::access::FT12_SerialPort> port)
{
    std::shared_ptr<zadode::services::ServicePort> created = std::make_shared<zadode::services::ServicePort>(port);
    // Stored after the service port has been built, so a throwing constructor leaves the field as
    // it was. The new service port is handed back and does not replace the member here.
    serialPort = port;
    return created;
}

// Steps already done are skipped, so a repeated call keeps the first proxy reference even if it is
// given another proxy. A null-pointer failure releases everything, including what an earlier
// successful call had set up; other exceptions pass through to the caller.
bool DeviceServicesJniAdapter::createHelperInstances(JNIEnv* env, jobject proxy)
{
    static const char* const sig = "bool DeviceServicesJniAdapter::createHelperInstances(JNIEnv*, _jobject*)";
    try
    {
        if (!servicePort)
            throw Poco::NullPointerException(NoServicePort);
        // GetJavaVM reports success as 0 and errors as negative values.
        if (!javaVM && env->GetJavaVM(&javaVM) < 0)
        {
            javaVM = nullptr;
            throw Poco::NullPointerException("Die JavaVM-Instanz konnte nicht ermittelt werden.");
        }
        if (!proxyReference)
        {
            // The proxy arrives as a local reference, which dies when the native call returns; the
            // global one lasts until it is deleted. A null proxy and a failed NewGlobalRef end in
            // the same error.
            proxyReference = proxy ? env->NewGlobalRef(proxy) : nullptr;
            if (!proxyReference)
                throw Poco::NullPointerException("Keine gültige (Java) DeviceServicesProxy-Instanz vorhanden.");
        }
        if (!jniHelper)
            jniHelper = new JniHelperFunctions();
        return true;
    }
    catch (const Poco::NullPointerException& e)
    {
        DS_ADAPTER_LOG(Poco::Message::PRIO_WARNING, createLogMessageString(sig, e.displayText()));
        destroyHelperInstances(env);
        return false;
    }
}

// Copes with a half-finished createHelperInstances, since references that are null are skipped and
// released ones are set to null, so none is deleted twice.
void DeviceServicesJniAdapter::destroyHelperInstances(JNIEnv* env)
{
    // The report's callback uses the references below: it ends first.
    endLocalisationReport();
    // Taken after the report has ended, so that waiting for its callback does not happen under
    // this lock.
    std::lock_guard<std::mutex> lock(cacheMutex);
    // A new ResultClass member must be added to this list as well, or its global reference would
    // never be released.
    ResultClass* entries[] = {&propertyValueOut,           &deviceDescriptorType2ReadOut,
                              &functionPropertyOut,        &propertyDescriptionReadOut,
                              &restartDeviceType1Out,      &userMemoryOut,
                              &networkParameterReadDeviceOut, &readObjectLinkOut,
                              &objectIndexReadOut};
    // A method ID is valid only while its class stays loaded, so the IDs are cleared before the
    // references that keep the classes alive.
    for (ResultClass* entry : entries)
        entry->constructor = nullptr;
    onLocalisationReportMethod = nullptr;
    for (ResultClass* entry : entries)
    {
        if (entry->classReference)
        {
            env->DeleteGlobalRef(entry->classReference);
            entry->classReference = nullptr;
        }
    }
    if (proxyReference)
    {
        env->DeleteGlobalRef(proxyReference);
        proxyReference = nullptr;
    }
    if (jniHelper)
    {
        // The helper needs the JNIEnv for its clean-up, which a plain delete could not pass on.
        jniHelper->Destroy(env);
        delete jniHelper;
        jniHelper = nullptr;
    }
    // With the pointer cleared, a later createHelperInstances asks for the VM again.
    javaVM = nullptr;
}

std::string DeviceServicesJniAdapter::createExceptionMessageStringWithErrorCode(std::string prettyFunction,
                                                                                std::string message, int errorCode)
{
    char hex[16];
    // The code is printed as unsigned: -1 gives ffffffff, and these eight digits plus the
    // terminator fit the buffer.
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned int>(errorCode));
    std::string text = prettyFunction + ": " + message + " ErrorCode (0x" + hex + ")";
    const unsigned int code = static_cast<unsigned int>(errorCode);
    // Code 8193 ends in "(0x2001) = " and its name, while 5 ends in "(0x5)". Negative codes become
    // large unsigned values above the range and so get no name.
    if (code >= 0x2001 && code <= 0x2FFF)
        text += " = " + zadode::services::ServicesErrorCodes::toString(errorCode);
    return text + "\n";
}

// Returns normally even after raising: Java sees the exception once the native call returns, so
// the caller must stop its own work.
void DeviceServicesJniAdapter::ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message,
                                                  int errorCode, const char* javaClassName)
{
    static const char* const sig =
        "virtual void DeviceServicesJniAdapter::ThrowJavaException(JNIEnv*, std::string, std::string, int, "
        "const char*)";
    const std::string text = createExceptionMessageStringWithErrorCode(prettyFunction, message, errorCode);
    // JNI allows few calls while an exception is pending, and throwing another is not among them;
    // ExceptionCheck is permitted.
    if (jniHelper && env && !env->ExceptionCheck())
    {
        jniHelper->ThrowExceptionByName(env, javaClassName, text.c_str());
        return;
    }
    // No helper (after the tear-down), or a Java exception is pending already, which is
    // what Java will see: the failure goes to the log.
    DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
    // The failure itself is logged first; this second entry tells a missing helper apart from an
    // exception that was already pending.
    if (!jniHelper)
        DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoJniHelper));
}

void DeviceServicesJniAdapter::cancelCalls()
{
    // The port is closed but the pointer stays set, because operations still running go on using
    // it.
    if (servicePort)
        servicePort->close();
}

bool DeviceServicesJniAdapter::mayTearDownOnCurrentThread() const
{
    if (vostrel::JavaCallbackFrame::onNativeCallbackThread() || gate->heldByCurrentThread())
        return false;
    // Without a serial port there is no signal thread to compare with, so the two checks above
    // decide alone.
    return !(serialPort && serialPort->isSignalThread());
}

void DeviceServicesJniAdapter::requireServicePort() const
{
    if (!servicePort)
        throw Poco::NullPointerException(NoServicePort);
}

void DeviceServicesJniAdapter::requireJniHelper() const
{
    if (!jniHelper)
        throw Poco::NullPointerException(NoJniHelper);
}

// The reference is good until destroyHelperInstances deletes the helper, so it should not be kept
// beyond the current call.
JniHelperFunctions& DeviceServicesJniAdapter::jni() const
{
    requireJniHelper();
    return *jniHelper;
}

void DeviceServicesJniAdapter::logService(const char* signature,
                                          const zadode::utility::PropertyCollection& service)
{
    DS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(signature, service.toString()));
}

// The array is a local reference, owned by the current native call.
jbyteArray DeviceServicesJniAdapter::byteArray(JNIEnv* env, const std::vector<unsigned char>& bytes)
{
    jbyteArray array = jni().CreateByteArrayAndConvertFromVector(env, bytes);
    if (!array)
    {
        // If the error stayed pending, ThrowJavaException would merely log the failure thrown
        // below instead of raising it.
        env->ExceptionClear(); // an OutOfMemoryError: the null-pointer failure says it
        throw Poco::NullPointerException(NoByteArray);
    }
    return array;
}
