// Associations between group objects and group addresses, from and to Java.
#include "vostrel/ObjectServerJniAdapter.h"

#include <Poco/Exception.h>

#include "objectserver/ObjectServer.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "vostrel/ObjectServerJniSupport.h"

using namespace objectserverjni;

namespace
{
const char* const NoObjectServer = "Keine gültige ObjectServer-Instanz vorhanden.";

// Joins the ids for log lines only: {"a", "b"} gives "a , b", a single id stands without
// separator, and an empty vector gives an empty string.
std::string convertStringVectorToString(const std::vector<std::string>& ids)
{
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        if (i > 0)
            text += " , ";
        text += ids[i];
    }
    return text;
}

// Looks a method up on the runtime class of the list, so any java.util.List implementation will
// do. The result is never null: a failed lookup leaves as a POCO exception, which the caller's
// guarded() turns into a Java exception.
jmethodID listMethod(JNIEnv* env, jclass listClass, const char* name, const char* signature)
{
    jmethodID method = env->GetMethodID(listClass, name, signature);
    if (!method)
    {
        // GetMethodID leaves a NoSuchMethodError pending. It has to go first, because hardly any
        // JNI call is allowed while an exception is pending and guarded() is about to raise
        // another one.
        env->ExceptionClear();
        throw Poco::NullPointerException(std::string("Die Methode ") + name + " " + signature
                                         + " der übergebenen Liste konnte nicht gefunden werden.");
    }
    return method;
}
}

// Copies the send id and the whole Java list into native strings before the object server is
// called once with the result. A null list, a bad element or an exception from the list therefore
// ends the call with the server's associations untouched.
void ObjectServerJniAdapter::setAssociations(JNIEnv* env, jobject, jint number, jstring sendId, jobject receiveIds)
{
    static const char* const sig =
        "void ObjectServerJniAdapter::setAssociations(JNIEnv*, _jobject*, jint, _jstring*, _jobject*)";
    guarded(env, sig, MapComObjectNotFound | MapGroupAddressNotFound, [&]() -> void {
        if (!objectServer)
            throw Poco::NullPointerException(NoObjectServer);
        const std::string send = readJavaString(env, sendId, "send id");
        if (!receiveIds)
            throw Poco::NullPointerException("Keine gültige (Java) List-Instanz für receive ids vorhanden.");

        std::vector<std::string> ids;
        {
            // The inner block ends the scope of the class references before the server is called;
            // only the native strings in ids outlive it.
            vostrel::ScopedLocalRef<> listClass(env, env->GetObjectClass(receiveIds));
            jclass cls = static_cast<jclass>(listClass.get());
            const jmethodID size = listMethod(env, cls, "size", "()I");
            const jint count = env->CallIntMethod(receiveIds, size);
            if (env->ExceptionCheck())
                return; // the list's own exception reaches the caller
            const jmethodID get = listMethod(env, cls, "get", "(I)Ljava/lang/Object;");
            vostrel::ScopedLocalRef<> stringClass(env, env->FindClass("java/lang/String"));
            // FindClass has left its own exception pending, so returning is enough to report the
            // failure.
            if (!stringClass.get())
                return;
            // The size is read once. If the list shrinks meanwhile, get() throws for the missing
            // index and the check below ends the call.
            for (jint i = 0; i < count; ++i)
            {
                vostrel::ScopedLocalRef<> element(env, env->CallObjectMethod(receiveIds, get, i));
                if (env->ExceptionCheck())
                    return;
                // The null test is needed on its own: IsInstanceOf answers true for a null
                // reference. The index in the message counts from 0.
                if (!element.get() || !env->IsInstanceOf(element.get(), static_cast<jclass>(stringClass.get())))
                    throw Poco::NullPointerException("Keine gültige (Java) String-Instanz für receive id "
                                                     + convertIntToString(i) + " vorhanden.");
                ids.push_back(readJavaString(env, static_cast<jstring>(element.get()), "receive id"));
            }
        }
        // Logged before the server call, so the request shows in the log even when the server
        // rejects it.
        OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "number: " + convertIntToString(number) + " send: " + send
                                            + " receive: " + convertStringVectorToString(ids)));
        objectServer->setAssociations(number, send, ids);
    });
}

// Reads the associations from the server into native strings, then builds an ArrayList and the
// Java result object from them. Returns null on every failure, with a Java exception raised for
// the caller.
jobject ObjectServerJniAdapter::getAssociations(JNIEnv* env, jobject, jint number)
{
    static const char* const sig = "_jobject* ObjectServerJniAdapter::getAssociations(JNIEnv*, _jobject*, jint)";
    return guarded(env, sig, MapComObjectNotFound, [&]() -> jobject {
        if (!objectServer)
            throw Poco::NullPointerException(NoObjectServer);
        if (!jniHelper)
            throw Poco::NullPointerException("Keine gültige JniHelperFunctions-Instanz vorhanden.");
        std::string send;
        std::vector<std::string> ids;
        objectServer->getAssociations(number, send, ids);
        OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "number: " + convertIntToString(number) + " send: " + send
                                            + " receive: " + convertStringVectorToString(ids)));

        vostrel::ScopedLocalRef<> javaSend(env, env->NewStringUTF(send.c_str()));
        if (!javaSend.get())
            return nullptr; // out of memory stands
        // Both are filled in by the helper along with the list; add is the method id used for each
        // element below.
        jclass listClass = nullptr;
        jmethodID add = nullptr;
        vostrel::ScopedLocalRef<> list(env, jniHelper->CreateJavaUtilArrayList(env, listClass, add));
        if (!list.get() || !listClass || !add)
        {
            // A pending Java exception already explains the failure and is kept. The POCO
            // exception below covers only a failure that left none.
            if (env->ExceptionCheck())
                return nullptr;
            throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
        }
        for (const std::string& id : ids)
        {
            // Scoped to one pass, so a long id list does not pile up local references. When the
            // string could not be created, add is skipped, since no method may be called with an
            // exception pending.
            vostrel::ScopedLocalRef<> javaId(env, env->NewStringUTF(id.c_str()));
            if (javaId.get())
                env->CallBooleanMethod(list.get(), add, javaId.get());
            if (env->ExceptionCheck())
            {
                // A list with ids missing would read as the whole answer: the call
                // fails instead, with the Java exception left pending for the caller.
                OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, "Eine JNI-Exception wurde beim Aufruf der Funktion CallObjectMethod geworfen."));
                return nullptr;
            }
            // Reached only when the string is null without a pending exception; the usual out of
            // memory case has returned above.
            if (!javaId.get())
                throw Poco::NullPointerException("Die Java-Instanz java.lang.String konnte nicht erzeugt werden!");
        }
        jobject result = createInstance_ComObjectAssociations(env, number, static_cast<jstring>(javaSend.get()),
                                                              list.get());
        if (!result)
        {
            // The creation has its own guarded(), so a missing class or constructor arrives here
            // as an exception already raised. A throwing constructor was cleared there and arrives
            // as a plain null, which the exception below reports.
            if (env->ExceptionCheck())
                return nullptr;
            throw Poco::NullPointerException(
                "Es konnte keine gültige Instanz der Java-Klasse ComObjectAssociations erzeugt werden.");
        }
        return result;
    });
}

// Builds the Java result from references that stay the caller's. The returned local reference is
// deliberately not scoped, as it has to survive the return to Java.
jobject ObjectServerJniAdapter::createInstance_ComObjectAssociations(JNIEnv* env, jint number, jstring sendId,
                                                                     jobject receiveIds)
{
    static const char* const sig =
        "_jobject* ObjectServerJniAdapter::createInstance_ComObjectAssociations(JNIEnv*, jint, _jstring*, _jobject*)";
    return guarded(env, sig, 0, [&]() -> jobject {
        vostrel::ScopedLocalRef<> cls(env, env->FindClass(
                              "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/ComObjectAssociations_Out"));
        if (!cls.get())
        {
            // Report the missing class as the bridge's own failure, not as the lookup error.
            env->ExceptionClear();
            throw Poco::NullPointerException(
                "Das Ermitteln der Java-Klassen-Referenz ComObjectAssociations_Out ist fehlgeschlagen.");
        }
        // The signature stands for (int, String, List) and must match the Java constructor
        // exactly, otherwise the lookup fails at run time.
        jmethodID constructor =
            env->GetMethodID(static_cast<jclass>(cls.get()), "<init>", "(ILjava/lang/String;Ljava/util/List;)V");
        if (!constructor)
        {
            env->ExceptionClear();
            throw Poco::NullPointerException("Das Ermitteln der Methoden-ID (Konstuktor) der "
                                             "Java-Klasse-ComObjectAssociations_Out ist fehlgeschlagen.");
        }
        jobject result = env->NewObject(static_cast<jclass>(cls.get()), constructor, number, sendId, receiveIds);
        if (env->ExceptionCheck())
        {
            OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, "Eine JNI-Exception wurde beim Aufruf der Funktion NewObject geworfen."));
            env->ExceptionDescribe();
            // Clearing comes after ExceptionDescribe, which needs the exception to print it. The
            // caller then sees null with nothing pending and raises its own error.
            env->ExceptionClear();
            if (result)
                env->DeleteLocalRef(result);
            return nullptr;
        }
        return result;
    });
}

void ObjectServerJniAdapter::removeAssociations(JNIEnv* env, jobject, jint number)
{
    static const char* const sig = "void ObjectServerJniAdapter::removeAssociations(JNIEnv*, _jobject*, jint)";
    guarded(env, sig, MapComObjectNotFound, [&]() -> void {
        if (!objectServer)
            throw Poco::NullPointerException(NoObjectServer);
        objectServer->removeAssociations(number);
        // Logged only after success: an exception from the server skips this line and goes to
        // guarded().
        OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "number: " + convertIntToString(number)));
    });
}
