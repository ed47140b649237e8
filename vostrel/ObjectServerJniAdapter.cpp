/*
 * Translates between Java ComObject instances and native ones, and runs the group object, group
 * value and group address operations of one object server. The constructor creates that server;
 * createHelperInstances must then take the global references and the JNI helper before operations
 * on Java objects can work. An operation runs its body through guarded, checks what it needs,
 * converts its arguments and calls the server; failures travel as Poco exceptions, which raise
 * turns into Java ones. The Java class, constructor and field ids are cached under cacheMutex.
 * destroyHelperInstances has to run before the destructor, which has no JNIEnv.
 */
#include "vostrel/ObjectServerJniAdapter.h"

#include <limits>
#include <thread>

#include <Poco/Exception.h>

#include "objectserver/ObjectServer.h"
#include "objectserver/ObjectServerException.h"
#include "objectserver/stl/STLObjectStore.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "vostrel/ObjectServerJniSupport.h"
#include "vostrel/ThrowableText.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/ServicePort.h"
#include "zadode/utility/LoggerFormatter.h"

using namespace objectserverjni;
namespace os = zadode::objectserver;

namespace
{
const char* const NoObjectServer = "Keine gültige ObjectServer-Instanz vorhanden.";
const char* const NoJniHelper = "Keine gültige JniHelperFunctions-Instanz vorhanden.";
const char* const NoJavaComObject = "Keine gültige (Java) ComObject-Instanz vorhanden.";
const char* const NoComObjectClass = "Das Ermitteln der Java-Klassen-Referenz ComObject ist fehlgeschlagen.";
const char* const NoTemplateInstance = "Das übergebene Objekt ist keine Instanz der Klasse des ComObject-Templates.";
}

// With a null port the object is still constructed, but without object server and service port.
// createHelperInstances then fails on the missing server, which is how the creating code learns of
// it.
ObjectServerJniAdapter::ObjectServerJniAdapter(const std::string& /*storeName: always in memory*/,
                                               std::shared_ptr<zadode::access::FT12_SerialPort> port)
    : javaVM(nullptr), proxyReference(nullptr), templateReference(nullptr), comObjectClassReference(nullptr),
      comObjectConstructor(nullptr), onEventMethod(nullptr), onGroupValueWriteIndMethod(nullptr),
      objectServer(nullptr), jniHelper(nullptr), allEventsEnabled(false),
      gate(std::make_shared<zadode::utility::CallGate>())
{
    static const char* const sig = "ObjectServerJniAdapter::ObjectServerJniAdapter(const std::string&, "
                                   "std::tr1::shared_ptr<zadode::access::FT12_SerialPort>)";
    // The initializer list does not cover this array, and fieldId takes a non-null entry for a
    // cached id, so the entries must start as null.
    for (int i = 0; i < FieldCount; ++i)
        comObjectFields[i] = nullptr;
    if (!port)
    {
        OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, "Keine gültige AccessPort-Instanz vorhanden."));
        return;
    }
    try
    {
        std::shared_ptr<os::ObjectStore> store = std::make_shared<os::STLObjectStore>();
        objectServer = new os::ObjectServer(store, port);
        OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "ObjectServer-Instanz erzeugt."));
        ownSerialNumber = port->getSerialNumber();
        servicePort = CreateServicePort(port);
    }
    catch (...)
    {
        // A destructor does not run for an object whose constructor throws, so the raw pointer has
        // to be freed here, for instance when reading the serial number fails. The shared pointers
        // clean up by themselves.
        delete objectServer;
        objectServer = nullptr;
        throw;
    }
}

// Releases just the native side. Global references and the JNI helper need a JNIEnv, so
// destroyHelperInstances must have run before.
ObjectServerJniAdapter::~ObjectServerJniAdapter()
{
    static const char* const sig = "virtual ObjectServerJniAdapter::~ObjectServerJniAdapter()";
    // Disconnected first, so that the signal is no longer tied to this adapter while the object
    // server is being deleted.
    eventConnection.disconnect();
    if (objectServer)
    {
        delete objectServer;
        objectServer = nullptr;
        OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "ObjectServer-Instanz gelöscht."));
    }
    else
        OS_ADAPTER_LOG(Poco::Message::PRIO_WARNING, createLogMessageString(sig, NoObjectServer));
    servicePort.reset();
    sumstateMap.clear();
}

std::shared_ptr<zadode::services::ServicePort> ObjectServerJniAdapter::CreateServicePort(
    std::shared_ptr<zadode::access::FT12_SerialPort> port)
{
    return std::make_shared<zadode::services::ServicePort>(port);
}

// Each step is skipped when its result is already there, so a second call after a success keeps
// the first proxy and template. A failure releases everything, including what an earlier call had
// set up, and returns false; it is logged, but no Java exception is raised here.
bool ObjectServerJniAdapter::createHelperInstances(JNIEnv* env, jobject proxy, jobject comObjectTemplate)
{
    static const char* const sig = "bool ObjectServerJniAdapter::createHelperInstances(JNIEnv*, _jobject*, _jobject*)";
    try
    {
        if (!objectServer)
            throw Poco::NullPointerException(NoObjectServer);
        if (!servicePort)
            throw Poco::NullPointerException("Keine gültige ServicePort-Instanz vorhanden.");
        // GetJavaVM returns 0 on success and a negative value on failure; the pointer is then
        // reset so that a later attempt asks again.
        if (!javaVM && env->GetJavaVM(&javaVM) < 0)
        {
            javaVM = nullptr;
            throw Poco::NullPointerException("Die JavaVM-Instanz konnte nicht ermittelt werden.");
        }
        if (!proxyReference)
        {
            // The proxy argument is a local reference that ends with the native call, so a global
            // one is needed to keep it. NewGlobalRef can also return null, so the check below
            // covers both a null argument and a failed reference.
            proxyReference = proxy ? env->NewGlobalRef(proxy) : nullptr;
            if (!proxyReference)
                throw Poco::NullPointerException("Keine gültige (Java) ObjectServerProxy-Instanz vorhanden.");
        }
        if (!templateReference)
        {
            // The template supplies the class from which the field ids and the constructor are
            // later taken; its own field values are not read here.
            templateReference = comObjectTemplate ? env->NewGlobalRef(comObjectTemplate) : nullptr;
            if (!templateReference)
                throw Poco::NullPointerException(NoJavaComObject);
        }
        if (!jniHelper)
            jniHelper = new JniHelperFunctions();
        return true;
    }
    catch (const Poco::NullPointerException& e)
    {
        OS_ADAPTER_LOG(Poco::Message::PRIO_WARNING, createLogMessageString(sig, e.displayText()));
        destroyHelperInstances(env);
        return false;
    }
}

// Can be called repeatedly, since what is released is also nulled; createInstance relies on this
// when it discards an adapter whose helper creation has already cleaned up. The lock covers the
// cached ids, but jniHelper and templateReference are read elsewhere without it, so calls on other
// threads must have ended.
void ObjectServerJniAdapter::destroyHelperInstances(JNIEnv* env)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    // The ids are dropped together with the class reference: they are valid only while the class
    // stays loaded, and that reference is what keeps it loaded from here.
    comObjectConstructor = nullptr;
    onEventMethod = nullptr;
    onGroupValueWriteIndMethod = nullptr;
    for (int i = 0; i < FieldCount; ++i)
        comObjectFields[i] = nullptr;
    if (comObjectClassReference)
    {
        env->DeleteGlobalRef(comObjectClassReference);
        comObjectClassReference = nullptr;
    }
    if (proxyReference)
    {
        env->DeleteGlobalRef(proxyReference);
        proxyReference = nullptr;
    }
    if (templateReference)
    {
        env->DeleteGlobalRef(templateReference);
        templateReference = nullptr;
    }
    if (jniHelper)
    {
        // Destroy gets the env, which the delete after it could not supply, so the order matters.
        jniHelper->Destroy(env);
        delete jniHelper;
        jniHelper = nullptr;
    }
    javaVM = nullptr;
}

// Puts the calling function, the message and the error code into one text and throws it as the
// given Java class. Without a helper or an env no Java exception is possible, so the text is
// logged under the caller's signature, followed by a note about the missing helper.
void ObjectServerJniAdapter::ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message,
                                                int errorCode, const char* javaClassName)
{
    static const char* const sig =
        "virtual void ObjectServerJniAdapter::ThrowJavaException(JNIEnv*, std::string, std::string, int, const char*)";
    const std::string text = createExceptionMessageStringWithErrorCode(prettyFunction, message, errorCode);
    if (jniHelper && env)
    {
        jniHelper->ThrowExceptionByName(env, javaClassName, text.c_str());
        return;
    }
    OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
    OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoJniHelper));
}

// Turns a Poco exception into a Java one. mapped is a set of Map... bits that javaClassFor uses
// when it chooses the Java class; 0 passes none of them. With a null env the pending check is
// skipped and ThrowJavaException just logs.
void ObjectServerJniAdapter::raise(JNIEnv* env, const char* prettyFunction, const Poco::Exception& e,
                                   unsigned int mapped)
{
    // One Java exception per call: one that is pending already stands.
    if (env && env->ExceptionCheck())
        return;
    ThrowJavaException(env, prettyFunction, e.displayText(), e.code(), javaClassFor(e, mapped));
}

// Meant for use inside a body whose Poco exceptions are caught and turned into Java ones. It
// guards the raw pointer, which is null after construction without a port.
void ObjectServerJniAdapter::requireObjectServer() const
{
    if (!objectServer)
        throw Poco::NullPointerException(NoObjectServer);
}

// The helper is null before createHelperInstances and after destroyHelperInstances, so operations
// that dereference it call this first.
void ObjectServerJniAdapter::requireJniHelper() const
{
    if (!jniHelper)
        throw Poco::NullPointerException(NoJniHelper);
}

// Saturates instead of overflowing: 5 gives 5000000, 9223372036854 is the largest input that is
// still multiplied, and 9223372036855 gives the largest jlong.
jlong ObjectServerJniAdapter::secondsToMicroseconds(long long seconds)
{
    const long long factor = 1000000;
    // Tested by division before multiplying, because signed overflow is undefined behaviour and
    // could not be detected reliably afterwards.
    if (seconds > std::numeric_limits<long long>::max() / factor)
        return std::numeric_limits<jlong>::max();
    if (seconds < std::numeric_limits<long long>::min() / factor)
        return std::numeric_limits<jlong>::min();
    return static_cast<jlong>(seconds * factor);
}

// ---------------------------------------------------------------------------------------
// Java ComObject field ids and class, filled once per adapter.

jfieldID ObjectServerJniAdapter::getComObjectFieldID(JNIEnv* env, const char* name, const char* signature)
{
    static const char* const sig = "_jfieldID* ObjectServerJniAdapter::getComObjectFieldID(JNIEnv*, const char*, const char*)";
    if (!templateReference)
        OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoJavaComObject));
    // Takes cacheMutex itself and throws when no class can be had, so this method must be called
    // without holding that mutex.
    jclass cls = comObjectClass(env);
    jfieldID id = env->GetFieldID(cls, name, signature);
    jthrowable pending = env->ExceptionOccurred();
    if (pending)
    {
        env->ExceptionDescribe();
        // Cleared before the text is read, since most JNI calls are not allowed while an exception
        // is pending. It also matters later: raise does nothing when it finds one pending.
        env->ExceptionClear();
        std::string text = vostrel::throwableText(env, pending);
        env->DeleteLocalRef(pending);
        // Fallback naming the field, so for value the text is
        // "ObjectServerJniAdapter.getComObjectFieldID(value) failed."
        if (text.empty())
            text = std::string("ObjectServerJniAdapter.getComObjectFieldID(") + name + ") failed.";
        throw Poco::NullPointerException(text);
    }
    return id;
}

// Resolves the class from the template on first use and keeps it as a global reference, which this
// adapter owns until destroyHelperInstances. Callers must not hold cacheMutex, which is not
// recursive, and must not delete the result.
jclass ObjectServerJniAdapter::comObjectClass(JNIEnv* env)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!comObjectClassReference)
    {
        if (templateReference)
        {
            jclass local = env->GetObjectClass(templateReference);
            if (local)
            {
                // GetObjectClass gives a local reference that would end with the native call; the
                // global copy is what may be cached across calls and threads.
                comObjectClassReference = static_cast<jclass>(env->NewGlobalRef(local));
                env->DeleteLocalRef(local);
            }
        }
        if (!comObjectClassReference)
            throw Poco::NullPointerException(NoComObjectClass);
    }
    return comObjectClassReference;
}

namespace
{
// One row per Java field, indexed by FieldIndex, so the rows and that enumeration must keep the
// same order; a swapped row would make fieldId return the id of another field.
struct FieldSpec
{
    const char* name;
    const char* signature;
};

// In the order of the Java class's sixteen fields.
const FieldSpec ComObjectFieldSpecs[] = {
    {"id", "Ljava/lang/String;"},
    {"name", "Ljava/lang/String;"},
    {"number", "I"},
    {"objectSize", "I"},
    {"readFlag", "Z"},
    {"writeFlag", "Z"},
    {"communicationFlag", "Z"},
    {"transmitFlag", "Z"},
    {"updateFlag", "Z"},
    {"readOnInitFlag", "Z"},
    {"functionText", "Ljava/lang/String;"},
    {"visibleDescription", "Ljava/lang/String;"},
    {"priority", "I"},
    {"datapointType", "Ljava/lang/String;"},
    {"value", "[B"},
    {"lastUpdate", "J"},
};
}

// Returns the cached id or looks it up once needed. The index must be a valid row of the table
// above.
jfieldID ObjectServerJniAdapter::fieldId(JNIEnv* env, FieldIndex index)
{
    {
        // The lock is released before the lookup, because that locks cacheMutex again in
        // comObjectClass and would deadlock.
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (comObjectFields[index])
            return comObjectFields[index];
    }
    jfieldID id = getComObjectFieldID(env, ComObjectFieldSpecs[index].name, ComObjectFieldSpecs[index].signature);
    std::lock_guard<std::mutex> lock(cacheMutex);
    // Two threads may both get here for the same field. They found the same id, so the second
    // write changes nothing.
    comObjectFields[index] = id;
    return id;
}

// ---------------------------------------------------------------------------------------
// Java ComObject to native group object and back.

namespace
{
// Reads one string field; what is the field name used in messages. The local reference is released
// on return, which keeps the number of live references low while many fields are read.
std::string readStringField(JNIEnv* env, jobject object, jfieldID field, const char* what)
{
    vostrel::ScopedLocalRef<> value(env, env->GetObjectField(object, field));
    // The Java exception stays pending while the Poco one unwinds, so raise lets the Java one
    // stand.
    if (env->ExceptionCheck())
        throw Poco::NullPointerException(std::string("Das Feld ") + what + " konnte nicht gelesen werden.");
    return readJavaString(env, static_cast<jstring>(value.get()), what);
}

// Creates a Java string and stores it in the field. The object's field then refers to the string,
// so the local reference can go.
void setStringField(JNIEnv* env, jobject object, jfieldID field, const std::string& text)
{
    vostrel::ScopedLocalRef<> value(env, env->NewStringUTF(text.c_str()));
    // NewStringUTF returns null when the string cannot be built, usually with an OutOfMemoryError
    // pending, which then takes precedence over this text in raise.
    if (!value.get())
        throw Poco::NullPointerException("Es konnte kein (Java) String erzeugt werden.");
    env->SetObjectField(object, field, value.get());
}
}

// Returns true with out filled, or false after raise has dealt with the failure, in which case
// callers just return. Only Poco exceptions are handled here; others go on to the caller.
bool ObjectServerJniAdapter::convertToComObject(JNIEnv* env, jobject comObject, os::ComObject& out)
{
    static const char* const sig =
        "zadode::objectserver::ComObject ObjectServerJniAdapter::convertToComObject(JNIEnv*, _jobject*)";
    try
    {
        // Filled in place of out, so a failure halfway leaves the caller's object as it was.
        os::ComObject converted;
        if (!templateReference || !comObject)
        {
            OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoJavaComObject));
            throw Poco::NullPointerException(NoJavaComObject);
        }
        // The field ids come from the template's class: they are valid only
        // on its instances.
        if (!env->IsInstanceOf(comObject, comObjectClass(env)))
        {
            OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoTemplateInstance));
            throw Poco::InvalidArgumentException(NoTemplateInstance);
        }
        const std::string id = readStringField(env, comObject, fieldId(env, FieldId), "id");
        const std::string name = readStringField(env, comObject, fieldId(env, FieldName), "name");
        const jint number = env->GetIntField(comObject, fieldId(env, FieldNumber));
        const jint objectSize = env->GetIntField(comObject, fieldId(env, FieldObjectSize));
        // Holds the flags as 0 or 1. The order of flagFields fixes the meaning of each position,
        // and the setters below rely on it: flags[0] is the read flag, flags[5] the read-on-init
        // flag.
        int flags[6];
        const FieldIndex flagFields[6] = {FieldReadFlag,   FieldWriteFlag,  FieldCommunicationFlag,
                                          FieldTransmitFlag, FieldUpdateFlag, FieldReadOnInitFlag};
        for (int i = 0; i < 6; ++i)
            flags[i] = env->GetBooleanField(comObject, fieldId(env, flagFields[i])) ? 1 : 0;
        const std::string functionText =
            readStringField(env, comObject, fieldId(env, FieldFunctionText), "functionText");
        const std::string visibleDescription =
            readStringField(env, comObject, fieldId(env, FieldVisibleDescription), "visibleDescription");
        const jint priority = env->GetIntField(comObject, fieldId(env, FieldPriority));
        const std::string datapointType =
            readStringField(env, comObject, fieldId(env, FieldDatapointType), "datapointType");

        // Remains empty for a null array and for one of length zero.
        std::vector<unsigned char> value;
        {
            // The inner scope gives back the array elements and the local reference as soon as the
            // bytes are copied. A null array is allowed and merely logged.
            vostrel::ScopedLocalRef<> array(env, env->GetObjectField(comObject, fieldId(env, FieldValue)));
            if (!array.get())
                OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "Der übergebene ComObject-Value ist nicht gefüllt."));
            else
            {
                vostrel::ScopedByteArrayElements elements(env, static_cast<jbyteArray>(array.get()));
                if (!elements.ok())
                    throw Poco::NullPointerException(
                        "Bei der JNI-Funktion GetByteArrayElements ist ein Fehler aufgetreten.");
                // Copies the bytes, because the element pointer is valid only while the scoped
                // object lives.
                value.assign(elements.data(), elements.data() + elements.size());
            }
        }
        const jlong lastUpdate = env->GetLongField(comObject, fieldId(env, FieldLastUpdate));

        converted.setId(id);
        converted.setName(name);
        converted.setNumber(number);
        converted.setObjectSize(objectSize);
        converted.setReadFlag(flags[0]);
        converted.setWriteFlag(flags[1]);
        converted.setCommunicationFlag(flags[2]);
        converted.setTransmitFlag(flags[3]);
        converted.setUpdateFlag(flags[4]);
        converted.setReadOnInitFlag(flags[5]);
        converted.setFunctionText(functionText);
        converted.setVisibleDescription(visibleDescription);
        converted.setPriority(priority);
        converted.setDatapointType(datapointType);
        // Without bytes setData is not called, so the native object keeps the data it was
        // constructed with.
        if (!value.empty())
            converted.setData(value);
        converted.setLastUpdate(lastUpdate);
        // Assigned last, when nothing further is read from Java.
        out = converted;
        return true;
    }
    catch (const Poco::Exception& e)
    {
        raise(env, sig, e, 0);
        return false;
    }
}

// The reverse of convertToComObject: creates a Java object with the no-argument constructor and
// fills its fields one by one. The caller receives a local reference, or null on failure. Null
// does not by itself mean that a Java exception is pending, see the value array below.
jobject ObjectServerJniAdapter::createInstance_ComObject(JNIEnv* env, ComObjectPtr comObject)
{
    static const char* const sig =
        "_jobject* ObjectServerJniAdapter::createInstance_ComObject(JNIEnv*, std::tr1::shared_ptr<zadode::objectserver::ComObject>)";
    try
    {
        if (!comObject)
            throw Poco::NullPointerException("Keine gültige (zadode) ComObject-Instanz vorhanden.");
        // Checked before the first JNI call; the handler at the end then logs instead of throwing,
        // as there is no env to throw with.
        if (!env)
            throw Poco::NullPointerException("Keine gültige JNIEnv-Instanz vorhanden.");
        if (!templateReference)
            throw Poco::NullPointerException(NoJavaComObject);
        jclass cls = comObjectClass(env);
        jmethodID constructor;
        {
            // The constructor id is looked up once under the lock. The scope must end before
            // fieldId is called, which takes the same mutex.
            std::lock_guard<std::mutex> lock(cacheMutex);
            if (!comObjectConstructor)
            {
                comObjectConstructor = env->GetMethodID(cls, "<init>", "()V");
                if (!comObjectConstructor)
                {
                    // The NoSuchMethodError is cleared so that raise can deliver the clearer
                    // message below; with one pending it would return without doing anything.
                    env->ExceptionClear();
                    throw Poco::NullPointerException("Das Ermitteln der MethodID des Konstruktors der "
                                                     "Java-Klassen-Referenz ComObject ist fehlgeschlagen.");
                }
            }
            constructor = comObjectConstructor;
        }
        vostrel::ScopedLocalRef<> object(env, env->NewObject(cls, constructor));
        if (env->ExceptionCheck())
        {
            env->ExceptionDescribe();
            // An exception from the Java constructor is printed and then replaced by the general
            // message for the same reason.
            env->ExceptionClear();
            throw Poco::NullPointerException("Es konnte keine gültige Instanz der Java-Klasse ComObject erzeugt werden.");
        }
        if (!object.get())
            throw Poco::NullPointerException("Es konnte keine gültige Instanz der Java-Klasse ComObject erzeugt werden.");
        jobject o = object.get();
        setStringField(env, o, fieldId(env, FieldId), comObject->getId());
        setStringField(env, o, fieldId(env, FieldName), comObject->getName());
        env->SetIntField(o, fieldId(env, FieldNumber), comObject->getNumber());
        env->SetIntField(o, fieldId(env, FieldObjectSize), comObject->getObjectSize());
        // The comparison reduces the native flag to true or false, so any nonzero value arrives in
        // Java as true.
        env->SetBooleanField(o, fieldId(env, FieldReadFlag), comObject->getReadFlag() != 0);
        env->SetBooleanField(o, fieldId(env, FieldWriteFlag), comObject->getWriteFlag() != 0);
        env->SetBooleanField(o, fieldId(env, FieldCommunicationFlag), comObject->getCommunicationFlag() != 0);
        env->SetBooleanField(o, fieldId(env, FieldTransmitFlag), comObject->getTransmitFlag() != 0);
        env->SetBooleanField(o, fieldId(env, FieldUpdateFlag), comObject->getUpdateFlag() != 0);
        env->SetBooleanField(o, fieldId(env, FieldReadOnInitFlag), comObject->getReadOnInitFlag() != 0);
        setStringField(env, o, fieldId(env, FieldFunctionText), comObject->getFunctionText());
        setStringField(env, o, fieldId(env, FieldVisibleDescription), comObject->getVisibleDescription());
        env->SetIntField(o, fieldId(env, FieldPriority), comObject->getPriority());
        setStringField(env, o, fieldId(env, FieldDatapointType), comObject->getDatapointType());
        // Without the helper the object is still returned, with its value field left as the Java
        // constructor set it.
        if (!jniHelper)
            OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoJniHelper));
        else
        {
            const jfieldID valueField = fieldId(env, FieldValue);
            vostrel::ScopedLocalRef<> array(env, jniHelper->CreateByteArrayAndConvertFromVector(env, comObject->getData()));
            if (!array.get())
            {
                OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, "Es konnte keine gültige Java-ComObject-value-ByteArray erzeugt werden."));
                // Leaves without throwing a Poco exception, so no Java exception comes from here.
                // getData and readFromBus check for this case and raise their own.
                return nullptr;
            }
            env->SetObjectField(o, valueField, array.get());
        }
        // The native time counts seconds while the Java field receives microseconds; times too
        // large to convert are limited rather than wrapped.
        env->SetLongField(o, fieldId(env, FieldLastUpdate), secondsToMicroseconds(comObject->getLastUpdate()));
        // Gives up ownership of the local reference; otherwise the scoped object would delete it
        // before the caller could use it.
        return object.release();
    }
    catch (const Poco::Exception& e)
    {
        if (!env)
            OS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, e.displayText()));
        else
            raise(env, sig, e, 0);
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Group objects.

void ObjectServerJniAdapter::addComObject(JNIEnv* env, jobject, jobject comObject)
{
    static const char* const sig = "void ObjectServerJniAdapter::addComObject(JNIEnv*, _jobject*, _jobject*)";
    guarded(env, sig, MapComObjectExists, [&]() -> void {
        // Checked before the conversion, so a missing server is reported without reading the Java
        // object.
        requireObjectServer();
        os::ComObject converted;
        // On false the failure has already been raised for Java, so a plain return is enough and
        // the server is not touched.
        if (!convertToComObject(env, comObject, converted))
            return;
        objectServer->addComObject(converted);
    });
}

// Same path as addComObject, but the mask names the not-found error, since here the group object
// is expected to exist.
void ObjectServerJniAdapter::updateComObject(JNIEnv* env, jobject, jobject comObject)
{
    static const char* const sig = "void ObjectServerJniAdapter::updateComObject(JNIEnv*, _jobject*, _jobject*)";
    guarded(env, sig, MapComObjectNotFound, [&]() -> void {
        requireObjectServer();
        os::ComObject converted;
        if (!convertToComObject(env, comObject, converted))
            return;
        objectServer->updateComObject(converted);
    });
}

void ObjectServerJniAdapter::removeComObject(JNIEnv* env, jobject, jint number)
{
    static const char* const sig = "void ObjectServerJniAdapter::removeComObject(JNIEnv*, _jobject*, jint)";
    // The mask is 0, so no object-server error is singled out for a Java class of its own.
    guarded(env, sig, 0, [&]() -> void {
        requireObjectServer();
        objectServer->removeComObject(number);
    });
}

// Looks up the stored object and returns a Java copy of it. An unknown number is covered by the
// not-found mapping, a null result by the check below.
jobject ObjectServerJniAdapter::getData(JNIEnv* env, jobject, jint number)
{
    static const char* const sig = "_jobject* ObjectServerJniAdapter::getData(JNIEnv*, _jobject*, jint)";
    return guarded(env, sig, MapComObjectNotFound, [&]() -> jobject {
        requireObjectServer();
        // The shared pointer keeps the native object alive during the conversion, even if the
        // server drops it meanwhile.
        ComObjectPtr stored = objectServer->getData(number);
        if (!stored)
            throw Poco::NullPointerException("Keine gültige (zadode) ComObject-Instanz vorhanden.");
        jobject result = createInstance_ComObject(env, stored);
        // createInstance_ComObject can return null without a pending exception, for example when
        // the byte array could not be created. Java would then see a silent null, so an exception
        // is added; one that is already pending is left alone.
        if (!result && !env->ExceptionCheck())
            throw Poco::NullPointerException("Es konnte keine gültige Instanz der Java-Klasse ComObject erzeugt werden.");
        return result;
    });
}

// ---------------------------------------------------------------------------------------
// Group values.

void ObjectServerJniAdapter::setData(JNIEnv* env, jobject, jint number, jbyteArray data)
{
    static const char* const sig = "void ObjectServerJniAdapter::setData(JNIEnv*, _jobject*, jint, _jbyteArray*)";
    guarded(env, sig, MapComObjectNotFound | MapComObjectDataFormat, [&]() -> void {
        requireObjectServer();
        // Required even for a null array, which would not use the helper, so a missing helper is
        // reported the same way for every input.
        requireJniHelper();
        // A null array counts as an empty value, which the value check refuses.
        const std::vector<unsigned char> bytes =
            data ? jniHelper->ConvertByteArrayToVector(env, data) : std::vector<unsigned char>();
        objectServer->setData(number, bytes);
    });
}

void ObjectServerJniAdapter::writeToBus(JNIEnv* env, jobject, jint number, jbyteArray data, unsigned char force)
{
    static const char* const sig =
        "void ObjectServerJniAdapter::writeToBus(JNIEnv*, _jobject*, jint, _jbyteArray*, jboolean)";
    // The two bits are combined because the call can fail on an unknown number as well as on data
    // that does not fit the group object.
    guarded(env, sig, MapComObjectNotFound | MapComObjectDataFormat, [&]() -> void {
        requireObjectServer();
        requireJniHelper();
        // As in setData, a null array becomes an empty vector and the decision is left to the
        // object server.
        const std::vector<unsigned char> bytes =
            data ? jniHelper->ConvertByteArrayToVector(env, data) : std::vector<unsigned char>();
        objectServer->writeToBus(number, bytes, force != 0);
    });
}

// Handles the result exactly as getData does; the difference is that the object comes from the
// server's readFromBus.
jobject ObjectServerJniAdapter::readFromBus(JNIEnv* env, jobject, jint number)
{
    static const char* const sig = "_jobject* ObjectServerJniAdapter::readFromBus(JNIEnv*, _jobject*, jint)";
    return guarded(env, sig, MapComObjectNotFound, [&]() -> jobject {
        requireObjectServer();
        ComObjectPtr stored = objectServer->readFromBus(number);
        if (!stored)
            throw Poco::NullPointerException("Keine gültige (zadode) ComObject-Instanz vorhanden.");
        jobject result = createInstance_ComObject(env, stored);
        if (!result && !env->ExceptionCheck())
            throw Poco::NullPointerException("Es konnte keine gültige Instanz der Java-Klasse ComObject erzeugt werden.");
        return result;
    });
}

void ObjectServerJniAdapter::readOnInit(JNIEnv* env, jobject, jint delay)
{
    static const char* const sig = "void ObjectServerJniAdapter::readOnInit(JNIEnv*, _jobject*, jint)";
    guarded(env, sig, 0, [&]() -> void {
        requireObjectServer();
        // The delay is handed on as received; no range or sign check is made here.
        objectServer->readOnInit(delay);
    });
}

void ObjectServerJniAdapter::clear(JNIEnv* env, jobject)
{
    static const char* const sig = "void ObjectServerJniAdapter::clear(JNIEnv*, _jobject*)";
    guarded(env, sig, 0, [&]() -> void {
        requireObjectServer();
        // Acts on the object server alone: the adapter's sumstateMap and its cached Java ids stay
        // as they are.
        objectServer->clear();
    });
}

// ---------------------------------------------------------------------------------------
// Group addresses.

void ObjectServerJniAdapter::addGroupAddress(JNIEnv* env, jobject, jstring id, jint address, jstring name)
{
    static const char* const sig =
        "void ObjectServerJniAdapter::addGroupAddress(JNIEnv*, _jobject*, _jstring*, jint, _jstring*)";
    guarded(env, sig, MapGroupAddressExists, [&]() -> void {
        requireObjectServer();
        // Both strings are copied out of Java before the server is called, so a string that cannot
        // be read leaves the server unchanged.
        const std::string idText = readJavaString(env, id, "id");
        const std::string nameText = readJavaString(env, name, "name");
        // Group addresses have 16 bits, so the higher bits of the Java int are cut off: 2305 stays
        // 2305, while 65537 (0x10001) becomes 1.
        objectServer->addGroupAddress(idText, static_cast<unsigned short>(address & 0xFFFF), nameText);
    });
}

// Like the overload above, but it also hands over a serial number as bytes and logs the new entry.
// The conversion is done by the JNI helper, which is why this overload requires one and the other
// does not.
void ObjectServerJniAdapter::addGroupAddress(JNIEnv* env, jobject, jstring id, jint address, jstring name,
                                             jlong serialNumber)
{
    static const char* const sig =
        "void ObjectServerJniAdapter::addGroupAddress(JNIEnv*, _jobject*, _jstring*, jint, _jstring*, jlong)";
    guarded(env, sig, MapGroupAddressExists, [&]() -> void {
        requireObjectServer();
        requireJniHelper();
        const std::string idText = readJavaString(env, id, "id");
        const std::string nameText = readJavaString(env, name, "name");
        const std::vector<unsigned char> serial = jniHelper->ConvertSerialNumberToVector(serialNumber);
        objectServer->addGroupAddress(idText, static_cast<unsigned short>(address & 0xFFFF), nameText,
                                      serial);
        // Tested up front so that the text, with its hex conversion and several string joins, is
        // built only when the level is enabled. The address is logged as Java passed it, before
        // the cut to 16 bits.
        if (zadode::connector::kitlog::enabled(AdapterLogger, Poco::Message::PRIO_INFORMATION))
            OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "id: " + idText + " name: " + nameText + " address: "
                                                + convertIntToString(address) + " serialNumber: "
                                                + zadode::utility::LoggerFormatter::toHex(serial)));
    });
}

// Removes by id. The mask names the association error, for an address that is still in use by an
// association.
void ObjectServerJniAdapter::removeGroupAddress(JNIEnv* env, jobject, jstring id)
{
    static const char* const sig = "void ObjectServerJniAdapter::removeGroupAddress(JNIEnv*, _jobject*, _jstring*)";
    guarded(env, sig, MapAssociationExists, [&]() -> void {
        requireObjectServer();
        const std::string idText = readJavaString(env, id, "id");
        objectServer->removeGroupAddress(idText);
        // Reached only when the server call did not throw, so the entry stands for a removal that
        // was accepted.
        OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, createLogMessageString(sig, "id: " + idText));
    });
}
