#pragma once

// What the sources of the device-services adapter share: the Java class names, the kit
// exceptions an operation may map to Java classes of their own, the adapter's catch and the
// builder of its Java result objects.

#include <jni.h>

#include <initializer_list>
#include <mutex>
#include <string>

#include <Poco/Exception.h>

#include "vostrel/AdapterOperation.h"
#include "vostrel/DeviceServicesJniAdapter.h"
#include "vostrel/JniScoped.h"
#include "zadode/connector/KitLog.h"

namespace deviceservicesjni
{
extern const char* const AdapterLogger;
extern const char* const FailedException;
extern const char* const ResponseTimeoutException;
extern const char* const DeviceErrorException;
extern const char* const NegativeResponseException;
extern const char* const ObjectTypeNotSupportedException;
extern const char* const PropertyIdNotSupportedException;
extern const char* const IllegalArgumentException;

extern const char* const NoServicePort;
extern const char* const NoJniHelper;
extern const char* const NoByteArray;
extern const char* const NewObjectFailed;

// The catch lists of the operations: kit exceptions raised as Java classes of their own;
// every other POCO exception becomes DeviceServiceFailedException.
typedef std::initializer_list<vostrel::MappedException> CatchList;
extern const CatchList TimeoutOnly;      // ResponseTimeoutException
extern const CatchList AnswerChecks;     // the time-out, DeviceErrorException, NegativeResponseException
extern const CatchList NetworkParameterRead; // the time-out, object type and property id refusals, answer checks
extern const CatchList MasterReset;      // the time-out, InvalidInputParameterException as IllegalArgumentException

// Low bits of a Java value, as the kit service takes them.
inline unsigned short low16(jlong value)
{
    return static_cast<unsigned short>(value & 0xFFFF);
}
inline unsigned char low8(jlong value)
{
    return static_cast<unsigned char>(value & 0xFF);
}
inline unsigned int low32(jlong value)
{
    return static_cast<unsigned int>(value & 0xFFFFFFFF);
}
}

// One line on the adapter's logger, built only when the logger admits the priority.
#define DS_ADAPTER_LOG(priority, text) ZADODE_KIT_LOG(::deviceservicesjni::AdapterLogger, (priority), (text))

template <typename Work>
bool DeviceServicesJniAdapter::serviceOperation(JNIEnv* env, const char* signature,
                                                std::initializer_list<vostrel::MappedException> catchList, Work&& work)
{
    return vostrel::runAdapterOperation<bool>(*this, env, signature, deviceservicesjni::FailedException, catchList,
                                              [&] {
                                                  work();
                                                  return true;
                                              });
}

template <typename... Args>
jobject DeviceServicesJniAdapter::buildResult(JNIEnv* env, ResultClass& entry, const char* signature, Args... args)
{
    jclass cls = nullptr;
    jmethodID constructor = nullptr;
    try
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (!entry.classReference)
        {
            vostrel::ScopedLocalRef<jclass> local(env, env->FindClass(entry.className));
            if (!local)
                env->ExceptionClear(); // NoClassDefFoundError: the null-pointer failure below says it
            entry.classReference = local ? static_cast<jclass>(env->NewGlobalRef(local.get())) : nullptr;
            if (!entry.classReference)
                throw Poco::NullPointerException(entry.classNotFound);
        }
        if (!entry.constructor)
        {
            entry.constructor = env->GetMethodID(entry.classReference, "<init>", entry.descriptor);
            if (!entry.constructor)
            {
                env->ExceptionClear(); // NoSuchMethodError, as above
                throw Poco::NullPointerException(entry.constructorNotFound);
            }
        }
        cls = entry.classReference;
        constructor = entry.constructor;
    }
    catch (const Poco::NullPointerException& e)
    {
        ThrowJavaException(env, signature, e.displayText(), e.code(), deviceservicesjni::FailedException);
        return nullptr;
    }
    jobject result = env->NewObject(cls, constructor, args...);
    if (env->ExceptionCheck())
    {
        // The constructor threw: the call failed, although the device answered.
        DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR,
                       createLogMessageString(signature, deviceservicesjni::NewObjectFailed));
        env->ExceptionDescribe();
        env->ExceptionClear();
        if (result)
            env->DeleteLocalRef(result);
        ThrowJavaException(env, signature, deviceservicesjni::NewObjectFailed, 0, deviceservicesjni::FailedException);
        return nullptr;
    }
    return result;
}
