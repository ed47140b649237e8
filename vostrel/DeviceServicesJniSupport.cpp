/*
 * Holds the strings and exception tables that the operations of the device-services adapter share.
 * An operation hands one of the lists to serviceOperation, which passes it to runAdapterOperation
 * together with FailedException, the class for a failure the list does not name. The strings serve
 * as logger name, Java class names and German failure texts; buildResult takes its logger, failure
 * class and NewObject text from here as well.
 */
#include "vostrel/DeviceServicesJniSupport.h"

#include "zadode/services/ServicesException.h"

namespace deviceservicesjni
{
// Ends in a slash because the compiler joins it directly to the literal that follows; slashes, not
// dots, are the form FindClass takes. The name below thus ends in
// knxrfstackadapter/DeviceServiceFailedException.
#define DS_JAVA_PACKAGE "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/"
const char* const AdapterLogger = "vostrel.DeviceServicesJniAdapter";
const char* const FailedException = DS_JAVA_PACKAGE "DeviceServiceFailedException";
const char* const ResponseTimeoutException = DS_JAVA_PACKAGE "ResponseTimeoutException";
const char* const DeviceErrorException = DS_JAVA_PACKAGE "DeviceErrorException";
const char* const NegativeResponseException = DS_JAVA_PACKAGE "NegativeResponseException";
const char* const ObjectTypeNotSupportedException = DS_JAVA_PACKAGE "ObjectTypeNotSupportedException";
const char* const PropertyIdNotSupportedException = DS_JAVA_PACKAGE "PropertyIdNotSupportedException";
#undef DS_JAVA_PACKAGE
const char* const IllegalArgumentException = "java/lang/IllegalArgumentException";

const char* const NoServicePort = "Keine gültige ServicePort-Instanz vorhanden.";
const char* const NoJniHelper = "Keine gültige JniHelperFunctions-Instanz vorhanden.";
const char* const NoByteArray = "Das Erzeugen der Java-ByteArray Instanz für das Datenpaket ist fehlgeschlagen.";
const char* const NewObjectFailed = "Eine JNI-Exception wurde beim Aufruf der Funktion NewObject geworfen.";

namespace zs = zadode::services;
using vostrel::isException;

// An initializer_list only points at its elements. The array behind each of these lists lives as
// long as the namespace-scope object, so copies passed by value stay valid.
const CatchList TimeoutOnly = {{&isException<zs::ResponseTimeoutException>, ResponseTimeoutException}};
const CatchList AnswerChecks = {{&isException<zs::ResponseTimeoutException>, ResponseTimeoutException},
                                {&isException<zs::DeviceErrorException>, DeviceErrorException},
                                {&isException<zs::NegativeResponseException>, NegativeResponseException}};
const CatchList NetworkParameterRead = {
    {&isException<zs::ResponseTimeoutException>, ResponseTimeoutException},
    {&isException<zs::ObjectTypeNotSupportedException>, ObjectTypeNotSupportedException},
    {&isException<zs::PropertyIdNotSupportedException>, PropertyIdNotSupportedException},
    {&isException<zs::DeviceErrorException>, DeviceErrorException},
    {&isException<zs::NegativeResponseException>, NegativeResponseException}};
const CatchList MasterReset = {{&isException<zs::ResponseTimeoutException>, ResponseTimeoutException},
                               {&isException<zs::InvalidInputParameterException>, IllegalArgumentException}};
}
