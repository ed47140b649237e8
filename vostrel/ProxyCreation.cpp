/*
 * Holds the steps of proxy creation that do not depend on the adapter's type. sharedSerialPort
 * runs first and yields the port the new adapter is built on; storeAdapterHandle runs last and
 * makes the adapter known to Java. If the handle field cannot be found, takePendingException and
 * then raiseInstantiationException turn the lookup's error into the one Java sees.
 */
#include "vostrel/ProxyCreation.h"

#include "vostrel/FT12SerialPortJniAdapter.h"
#include "vostrel/JniScoped.h"
#include "vostrel/ThrowableText.h"
#include "zadode/connector/KitLog.h"

#include <Poco/Exception.h>

#include <cstdint>

namespace vostrel {

std::shared_ptr<zadode::access::FT12_SerialPort> sharedSerialPort(jlong serialPortHandle)
{
    if (serialPortHandle == 0)
        throw Poco::NullPointerException("Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).");
    auto* adapter = reinterpret_cast<FT12SerialPortJniAdapter*>(static_cast<std::intptr_t>(serialPortHandle));
    // 0x100000000 passes the zero test above but has no low 32 bits, so it is refused before it is
    // dereferenced.
    if ((static_cast<std::uint64_t>(serialPortHandle) & 0xFFFFFFFFu) == 0 || !adapter)
        throw Poco::NullPointerException("Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.");
    // Shared ownership keeps the port alive independently of the adapter it came from.
    std::shared_ptr<zadode::access::FT12_SerialPort> port = adapter->getSerialPort();
    if (!port)
        throw Poco::NullPointerException("Keine gültige FT12SerialPort-Instanz vorhanden.");
    return port;
}

jthrowable takePendingException(JNIEnv* env)
{
    // Fetched before the clear, after which the exception could no longer be obtained; the
    // reference itself stays valid.
    jthrowable pending = env->ExceptionOccurred();
    if (pending)
    {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    return pending;
}

void raiseInstantiationException(JNIEnv* env, const char* dispatcherLogger, const std::string& signature,
                                 jthrowable cause)
{
    std::string message = signature;
    // Reading the cause's text calls into Java, so no exception may be pending on entry.
    const std::string text = throwableText(env, cause);
    if (!text.empty())
        message += ": " + text;
    ScopedLocalRef<jclass> instantiation(env, env->FindClass("java/lang/InstantiationException"));
    if (instantiation)
        env->ThrowNew(instantiation.get(), message.c_str());
    else
        ZADODE_KIT_LOG(dispatcherLogger, Poco::Message::PRIO_ERROR, message);
}

void storeAdapterHandle(JNIEnv* env, jobject proxy, jfieldID field, jlong handle, const JniFamily& family,
                        const std::string& signature)
{
    if (env->GetLongField(proxy, field) != 0)
        ZADODE_KIT_LOG(family.dispatcherLogger, Poco::Message::PRIO_WARNING,
                       signature + ": Die vorhandene Referenz auf den " + family.adapterClass + " wird überschrieben.");
    env->SetLongField(proxy, field, handle);
}

}  // namespace vostrel
