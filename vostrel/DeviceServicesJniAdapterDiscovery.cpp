// Discovery of the unconfigured radio devices.
#include "vostrel/DeviceServicesJniSupport.h"

#include "services/FindUnconfiguredDevices.h"
#include "vostrel/JniHelperFunctions.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

jobject DeviceServicesJniAdapter::findUnconfiguredDevices(JNIEnv* env, jobject, jint waitTime)
{
    static const char* const sig = "_jobject* DeviceServicesJniAdapter::findUnconfiguredDevices(JNIEnv*, _jobject*, jint)";
    // After a failure, what was built so far goes back: null before the list exists, else
    // the list as far as it was filled (Java sees the exception).
    jobject list = nullptr;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        JniHelperFunctions& helper = jni();
        zs::FindUnconfiguredDevices service(servicePort);
        // The same bits; the service refuses what does not fit its wait (a negative time
        // among them) before the RF domain address is touched.
        service.run(zs::FindUnconfiguredDevices::MediumRf, static_cast<unsigned int>(waitTime));
        logService(sig, service);
        const zs::FindUnconfiguredDevices::ByteLists serialNumbers =
            zs::FindUnconfiguredDevices_Out(service).getSerialNumbers();
        if (serialNumbers.empty())
            DS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION,
                           createLogMessageString(sig, "Kein unkonfiguriertes Gerät gefunden!"));

        jclass listClass = nullptr;
        jmethodID add = nullptr;
        list = helper.CreateJavaUtilArrayList(env, listClass, add);
        if (!list || !listClass || !add)
        {
            env->ExceptionClear();
            throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
        }
        for (const std::vector<unsigned char>& serialNumber : serialNumbers)
        {
            vostrel::ScopedLocalRef<jobject> value(
                env, helper.CreateJavaLangLong(env, helper.ConvertSerialNumberFromVector(serialNumber)));
            if (!value)
                throw Poco::NullPointerException("Die Java-Instanz java.lang.Long konnte nicht erzeugt werden!");
            env->CallBooleanMethod(list, add, value.get());
            if (env->ExceptionCheck())
            {
                DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR,
                               createLogMessageString(
                                   sig, "Eine JNI-Exception wurde beim Aufruf der Funktion CallObjectMethod geworfen."));
                env->ExceptionDescribe();
                env->ExceptionClear();
            }
        }
    });
    return list;
}
