// Programming mode, download counter, authorisation and key write of one device.
#include "vostrel/DeviceServicesJniSupport.h"

#include "zadode/services/AuthorizeRequest.h"
#include "zadode/services/KeyWrite.h"
#include "zadode/services/ReadDownloadCounter.h"
#include "zadode/services/ReadProgMode.h"
#include "zadode/services/SwitchProgMode.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

// Runs device services that read or switch programming mode, read a counter, and authorise or
// write with a key, and hands the answers to Java as plain numbers. Each method gives
// serviceOperation a lambda that checks the port, builds a service on servicePort, runs it with
// narrowed arguments and logs it; all but the switch then read the answer through an _Out view of
// that service. The result variable lives outside the lambda and starts at false or -1, so a
// lambda cut short by an exception leaves that value to be returned.
jboolean DeviceServicesJniAdapter::readProgMode(JNIEnv* env, jobject, jlong individualAddress)
{
    static const char* const sig = "jboolean DeviceServicesJniAdapter::readProgMode(JNIEnv*, _jobject*, jlong)";
    // False is both the answer for a device that is not in programming mode and the value left
    // after a failure, so only the Java exception tells the two apart.
    jboolean enabled = JNI_FALSE;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        zs::ReadProgMode service(servicePort);
        service.run(low16(individualAddress));
        logService(sig, service);
        enabled = zs::ReadProgMode_Out(service).isProgModeEnabled() ? JNI_TRUE : JNI_FALSE;
    });
    return enabled;
}

void DeviceServicesJniAdapter::switchProgMode(JNIEnv* env, jobject, jlong individualAddress, jboolean on)
{
    static const char* const sig = "void DeviceServicesJniAdapter::switchProgMode(JNIEnv*, _jobject*, jlong, jboolean)";
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        zs::SwitchProgMode service(servicePort);
        // jboolean is an unsigned byte, so the comparison takes every non-zero value as on: 1 and
        // 2 both become true.
        service.run(low16(individualAddress), on != 0);
        logService(sig, service);
    });
}

jint DeviceServicesJniAdapter::readDownloadCounter(JNIEnv* env, jobject, jlong individualAddress)
{
    static const char* const sig = "jint DeviceServicesJniAdapter::readDownloadCounter(JNIEnv*, _jobject*, jlong)";
    jint counter = -1;
    serviceOperation(env, sig, AnswerChecks, [&] {
        requireServicePort();
        zs::ReadDownloadCounter service(servicePort);
        service.run(low16(individualAddress));
        logService(sig, service);
        counter = zs::ReadDownloadCounter_Out(service).getDownloadCounter();
    });
    return counter;
}

// The key services log their properties without the key ("input.Key" is a secret key of the
// service), and the key reaches no exception text: the kit's messages name inputs only.
jshort DeviceServicesJniAdapter::authorizeRequest(JNIEnv* env, jobject, jlong individualAddress, jlong key)
{
    static const char* const sig =
        "jshort DeviceServicesJniAdapter::authorizeRequest(JNIEnv*, _jobject*, jlong, jlong)";
    jshort level = -1;
    serviceOperation(env, sig, TimeoutOnly, [&] {
        requireServicePort();
        zs::AuthorizeRequest service(servicePort);
        service.run(low16(individualAddress), low32(key));
        // Written out instead of calling logService, so that the text comes from
        // toStringWithoutSecrets. Keep that call when changing this line, because the key is among
        // the properties of the service.
        DS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, service.toStringWithoutSecrets()));
        level = zs::AuthorizeRequest_Out(service).getLevel();
    });
    return level;
}

jshort DeviceServicesJniAdapter::keyWrite(JNIEnv* env, jobject, jlong individualAddress, jshort level, jlong key)
{
    static const char* const sig =
        "jshort DeviceServicesJniAdapter::keyWrite(JNIEnv*, _jobject*, jlong, jshort, jlong)";
    // Kept apart from the level parameter, which is the requested level; this one receives the
    // level in the answer, and -1 remains if no answer is read.
    jshort answered = -1;
    serviceOperation(env, sig, TimeoutOnly, [&] {
        requireServicePort();
        zs::KeyWrite service(servicePort);
        service.run(low16(individualAddress), low8(level), low32(key));
        DS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, service.toStringWithoutSecrets()));
        answered = zs::KeyWrite_Out(service).getLevel();
    });
    return answered;
}
