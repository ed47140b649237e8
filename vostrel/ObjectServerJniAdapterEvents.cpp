// Object-server events to Java, sum-state datapoints and the deferred tear-down.
#include "vostrel/ObjectServerJniAdapter.h"

#include <thread>
#include <typeinfo>

#include <Poco/Exception.h>

#include "objectserver/ObjectServer.h"
#include "vostrel/JavaCallback.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "vostrel/ObjectServerJniSupport.h"
#include "zadode/services/GroupValueWrite.h"

using namespace objectserverjni;
namespace os = zadode::objectserver;

namespace
{
// Prefix that OS_EVENT_LOG puts before its text, so a line logged in eventRoad, writeRoad or
// sumstateStep still names the callback it belongs to.
const char* const OnEventSignature =
    "void ObjectServerJniAdapter::onEvent(const std::vector<std::tr1::shared_ptr<zadode::objectserver::ComObject>, "
    "std::allocator<std::tr1::shared_ptr<zadode::objectserver::ComObject> > >&, int)";
// Event numbers as the object server's signal delivers them: 7 sends a delivery down writeRoad, 5
// makes eventRoad reset the modified mark of the objects.
const int GroupValueWriteInd = 7;
const int Modified = 5;

#define OS_EVENT_LOG(priority, text) OS_ADAPTER_LOG((priority), std::string(OnEventSignature) + ": " + (text))

// Prints and clears a Java exception that a callback step left pending.
void describeAndClear(JNIEnv* env)
{
    // A null env is accepted because onEvent's handlers also run when a delivery failed before the
    // thread was attached.
    if (env && env->ExceptionCheck())
    {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}
}

void ObjectServerJniAdapter::connectEventSignal(JNIEnv* env, jobject)
{
    static const char* const sig = "void ObjectServerJniAdapter::connectEventSignal(JNIEnv*, _jobject*)";
    guarded(env, sig, 0, [&]() -> void {
        if (!objectServer)
            throw Poco::NullPointerException("Keine gültige ObjectServer-Instanz vorhanden.");
        // The slot holds its own share of the gate. A delivery that arrives after the adapter is
        // deleted can therefore still ask for a pass, is refused, and does not follow the raw self
        // pointer.
        std::shared_ptr<zadode::utility::CallGate> callGate = gate;
        ObjectServerJniAdapter* self = this;
        std::lock_guard<std::mutex> lock(connectionMutex);
        // The slot enters the call gate first, so that the tear-down can wait for a running
        // delivery and a late one never touches an adapter that is being freed.
        eventConnection = objectServer->getEventSignal().connect(
            [callGate, self](const ComObjects& objects, int event) {
                // The pass lives until the lambda ends, so the whole of onEvent counts as a
                // running call for a tear-down waiting on the gate.
                zadode::utility::CallGate::Pass pass(*callGate);
                if (pass)
                    self->onEvent(objects, event);
            });
    });
}

void ObjectServerJniAdapter::disconnectEventSignal(JNIEnv* env, jobject)
{
    static const char* const sig = "void ObjectServerJniAdapter::disconnectEventSignal(JNIEnv*, _jobject*)";
    guarded(env, sig, 0, [&]() -> void {
        if (!objectServer)
            throw Poco::NullPointerException("Keine gültige ObjectServer-Instanz vorhanden.");
        // Does not wait for a delivery that is running, so a Java handler may call it.
        std::lock_guard<std::mutex> lock(connectionMutex);
        // A repeated call finds the connection already cut and does nothing.
        if (eventConnection.connected())
            eventConnection.disconnect();
    });
}

void ObjectServerJniAdapter::enableAllObjectServerEvents(unsigned char enable)
{
    // Read by eventRoad alone. Group value writes (event 7) take writeRoad and reach Java whatever
    // this flag says.
    allEventsEnabled = enable != 0;
}

JNIEnv* ObjectServerJniAdapter::attachedEnv(std::optional<vostrel::ScopedJniThread>& thread)
{
    // The caller owns the optional, and the returned env is usable only as long as that object
    // lives. A second call in the same delivery reuses the attachment.
    if (!thread)
        thread.emplace(javaVM);
    if (!thread->env())
        throw Poco::NullPointerException("Keine gültige JNIEnv-Instanz vorhanden.");
    return thread->env();
}

jmethodID ObjectServerJniAdapter::callbackMethod(JNIEnv* env, jmethodID& cache, const char* name,
                                                 const char* signature, const char* notFoundText)
{
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        // Each callback passes a cache field of its own. A failed lookup leaves that field null,
        // so the next event tries again.
        if (cache)
            return cache;
    }
    vostrel::ScopedLocalRef<> cls(env, env->GetObjectClass(proxyReference));
    if (!cls.get())
        throw Poco::NullPointerException("Das Ermitteln der Java-Klassen-Referenz ObjectServerProxy ist fehlgeschlagen.");
    jmethodID method = env->GetMethodID(static_cast<jclass>(cls.get()), name, signature);
    if (!method)
    {
        // The failed lookup must not stay pending on the thread that raised the event.
        describeAndClear(env);
        throw Poco::NullPointerException(notFoundText);
    }
    // The lookup above ran without the lock, so two threads may both get here. They looked up the
    // same name on the same proxy's class and store the same ID, which makes the second write
    // harmless.
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache = method;
    return method;
}

void ObjectServerJniAdapter::onEvent(const ComObjects& objects, int event)
{
    // The delivery runs under the object server's store lock, on the signal thread or on
    // the Java thread of the call that raised it: a Java handler must not stop the port's
    // signals or tear the port down from here, as that waits for the signal thread, which
    // may be waiting for the store lock.
    vostrel::NativeCallbackMark mark;
    if (zadode::connector::kitlog::enabled(AdapterLogger, Poco::Message::PRIO_INFORMATION))
        OS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION, os::ObjectServerEvents::toString(objects, event));

    // Attached on first need only, and detached (when this call attached it) on every path.
    std::optional<vostrel::ScopedJniThread> thread;
    // Filled in by the roads through a reference once they have attached the thread. The handlers
    // below can then clear what a road left pending. Both this and the attachment are declared
    // outside the try block so that they are still there in the handlers.
    JNIEnv* env = nullptr;
    try
    {
        // The roads use these three pointers without testing them again, so the checks have to
        // come before the branch.
        if (!javaVM)
            throw Poco::NullPointerException("Keine gültige JavaVM-Instanz vorhanden.");
        if (!jniHelper)
            throw Poco::NullPointerException("Keine gültige JniHelperFunctions-Instanz vorhanden.");
        if (!proxyReference)
            throw Poco::NullPointerException("Keine gültige (Java) ObjectServerProxy-Instanz vorhanden.");
        // A group value write calls Java once per object with its bytes and number; other events
        // call Java once with a list of objects.
        if (event == GroupValueWriteInd)
            writeRoad(objects, env, thread);
        else
            eventRoad(objects, event, env, thread);
    }
    catch (const Poco::Exception& e)
    {
        // Poco::Exception derives from std::exception, so this handler has to stand first to log
        // displayText(). None of the three handlers rethrows, so a failed delivery does not unwind
        // into the code that raised the signal.
        OS_EVENT_LOG(Poco::Message::PRIO_ERROR, e.displayText());
        describeAndClear(env);
    }
    catch (const std::exception& e)
    {
        printStackTrace("onEvent", std::string(typeid(e).name()) + ", message = " + e.what());
        describeAndClear(env);
    }
    catch (...)
    {
        printStackTrace("onEvent", "unexpected exception");
        describeAndClear(env);
    }
}

void ObjectServerJniAdapter::eventRoad(const ComObjects& objects, int event, JNIEnv*& env,
                                       std::optional<vostrel::ScopedJniThread>& thread)
{
    // With events disabled the method leaves before the loop, so a Modified event does not reset
    // the objects' marks either.
    if (!allEventsEnabled || objects.empty())
        return;
    jmethodID method = nullptr;
    jmethodID add = nullptr;
    // Local to this method while the attachment belongs to onEvent, so the list's local reference
    // is released before the thread is detached.
    std::optional<vostrel::ScopedLocalRef<>> list;
    // Counts the objects that really got into the list. Of three objects with one that cannot be
    // converted, two are handed over in a single call; if all three fail, the count stays 0 and
    // Java is not called.
    int handedOver = 0;
    for (const ComObjectPtr& object : objects)
    {
        // Comes before the conversion, so the mark stays reset even when the object is then left
        // out of the list.
        if (event == Modified && object)
            object->resetDataModified();
        // Runs for the first object only; env, method, add and the list are set together here and
        // serve the remaining passes.
        if (!list)
        {
            env = attachedEnv(thread);
            method = callbackMethod(env, onEventMethod, "onEvent", "(Ljava/util/List;I)V",
                                    "Das Ermitteln der Methoden-ID (onEvent) der Java-Klasse-ObjectServerProxy ist fehlgeschlagen.");
            jclass listClass = nullptr;
            list.emplace(env, jniHelper->CreateJavaUtilArrayList(env, listClass, add));
            if (!list->get() || !listClass || !add)
                throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
        }
        // Released at the end of each pass. The list keeps the Java object alive, and a long
        // delivery does not pile up local references.
        vostrel::ScopedLocalRef<> javaObject(env, createInstance_ComObject(env, object));
        if (!javaObject.get())
        {
            OS_EVENT_LOG(Poco::Message::PRIO_WARNING, "Es konnte keine gültige Instanz der Java-Klasse ComObject erzeugt werden.");
            // The next pass makes JNI calls again, and most of these are not allowed while an
            // exception is pending.
            describeAndClear(env);
            continue;
        }
        env->CallBooleanMethod(list->get(), add, javaObject.get());
        if (env->ExceptionCheck())
        {
            // The object is left out of the list; the others still reach Java.
            OS_EVENT_LOG(Poco::Message::PRIO_ERROR, "Eine JNI-Exception wurde beim Aufruf der Funktion CallObjectMethod geworfen.");
            describeAndClear(env);
            continue;
        }
        ++handedOver;
    }
    // A tear-down begun meanwhile (from a Java handler) stops every further call into Java.
    if (handedOver == 0 || gate->isClosed())
        return;
    env->CallVoidMethod(proxyReference, method, list->get(), event);
    if (env->ExceptionCheck())
    {
        OS_EVENT_LOG(Poco::Message::PRIO_ERROR, "Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");
        describeAndClear(env);
    }
}

void ObjectServerJniAdapter::writeRoad(const ComObjects& objects, JNIEnv*& env,
                                       std::optional<vostrel::ScopedJniThread>& thread)
{
    jmethodID method = nullptr;
    for (const ComObjectPtr& object : objects)
    {
        if (!object)
            continue;
        bool forward;
        {
            // No Java code runs under the sum-state lock.
            Poco::FastMutex::ScopedLock lock(sumstateMutex);
            forward = sumstateStep(*object);
        }
        if (!forward)
            continue;
        // Asked anew for each object, since the handler called for the previous one may have begun
        // the tear-down. With three objects and a tear-down in the first handler, a second one
        // that is no repeat has passed sumstateStep but stops here, and the third is not looked
        // at.
        if (gate->isClosed())
            return;
        // A null method also means that this road has not attached yet. A delivery made up of
        // repeats alone therefore never touches the JVM.
        if (!method)
        {
            env = attachedEnv(thread);
            method = callbackMethod(env, onGroupValueWriteIndMethod, "onGroupValueWriteInd", "([BI)V",
                                    "Das Ermitteln der Methoden-ID (onGroupValueWriteInd) der "
                                    "Java-Klasse-ObjectServerProxy ist fehlgeschlagen.");
        }
        vostrel::ScopedLocalRef<> bytes(env, jniHelper->CreateByteArrayAndConvertFromVector(env, object->getData()));
        if (!bytes.get())
        {
            OS_EVENT_LOG(Poco::Message::PRIO_ERROR, "Es konnte keine gültige Java-ByteArray für die empfangenen ComObject-Daten erzeugt werden.");
            describeAndClear(env);
            continue;
        }
        // Variadic arguments are not checked against the signature, so their order and types must
        // follow "([BI)V": the byte array first, then the number as a jint.
        env->CallVoidMethod(proxyReference, method, bytes.get(), static_cast<jint>(object->getNumber()));
        if (env->ExceptionCheck())
        {
            OS_EVENT_LOG(Poco::Message::PRIO_ERROR, "Eine JNI-Exception wurde beim Aufruf der Funktion CallVoidMethod geworfen.");
            describeAndClear(env);
        }
    }
}

// Runs under the sum-state lock. Answers a registered value addressed to the gateway and
// tells whether the value is to be forwarded to Java (false for a repeat). A failed reply
// is logged and does not lose the value.
bool ObjectServerJniAdapter::sumstateStep(const os::ComObject& object)
{
    auto it = sumstateMap.find(object.getNumber());
    if (it == sumstateMap.end())
        return true;
    // A reference into the map, so whatever the record notes about this value is still there for
    // the next one.
    SumstateDatapoint& record = it->second;
    // One copy serves the repeat check, the reply test and the reply, so all three judge the same
    // bytes.
    const std::vector<unsigned char> value = object.getData();
    const bool repeat = record.checkDataAlreadyUsed(value);
    // Does not depend on repeat: a repeated value that requires a response is answered again,
    // though it is not forwarded.
    if (record.isResponseRequired(value, ownSerialNumber))
    {
        try
        {
            if (!servicePort)
                throw Poco::NullPointerException("Keine gültige ServicePort-Instanz vorhanden.");
            zadode::services::GroupValueWrite reply(servicePort);
            reply.run(record.getSendGroupAddressCorrespondingSSGI(), SumstateDatapoint::getResponseDataFromData(value),
                      zadode::services::GroupValueWrite::IgnoreSizeInBits, true);
        }
        catch (const Poco::Exception& e)
        {
            // Caught here and not left to onEvent, so that the return below still decides on
            // forwarding and writeRoad goes on with its next object.
            OS_EVENT_LOG(Poco::Message::PRIO_ERROR, e.displayText());
        }
    }
    return !repeat;
}

void ObjectServerJniAdapter::addSumstateDatapointComObject(JNIEnv*, jint number, jint groupAddress)
{
    Poco::FastMutex::ScopedLock lock(sumstateMutex);
    // Keeps the low 16 bits: 0x10A03 becomes 0x0A03, and -1 becomes 0xFFFF.
    const unsigned short address = static_cast<unsigned short>(groupAddress & 0xFFFF);
    auto it = sumstateMap.find(number);
    if (it != sumstateMap.end())
    {
        // A known number gets the new address only; the rest of its record stays.
        it->second.setSendGroupAddressCorrespondingSSGI(address);
        return;
    }
    SumstateDatapoint record;
    record.setSendGroupAddressCorrespondingSSGI(address);
    sumstateMap.insert(std::make_pair(static_cast<int>(number), record));
}

void ObjectServerJniAdapter::removeSumstateDatapointComObject(JNIEnv*, jint number)
{
    Poco::FastMutex::ScopedLock lock(sumstateMutex);
    // An unknown number is ignored. Without a record, later values of the object go to Java
    // unfiltered and unanswered.
    sumstateMap.erase(number);
}

void ObjectServerJniAdapter::clearSumstateDatapointComObjects(JNIEnv*)
{
    Poco::FastMutex::ScopedLock lock(sumstateMutex);
    sumstateMap.clear();
}

// ---------------------------------------------------------------------------------------
// Tear-down.

bool ObjectServerJniAdapter::beginTearDown()
{
    // Closed before the object server, so that events raised while it shuts down are refused at
    // the gate. This happens without an object server too.
    const bool inside = gate->close();
    if (objectServer)
        objectServer->close();
    return inside;
}

void ObjectServerJniAdapter::destroyLater(ObjectServerJniAdapter* adapter)
{
    // Copied out because the thread still needs the VM to detach after the adapter and its members
    // are deleted.
    JavaVM* vm = adapter->javaVM;
    std::shared_ptr<zadode::utility::CallGate> callGate = adapter->gate;
    // Takes over the adapter, which the caller must not use afterwards. The gate has to be closed
    // already, or new deliveries could still enter. Waiting on a separate thread lets a caller
    // that is itself inside a delivery return and give up its pass.
    std::thread([adapter, vm, callGate]() {
        try
        {
            callGate->waitForAll();
            JNIEnv* env = nullptr;
            bool attached = false;
            // A daemon attachment does not hold up the JVM's exit. Without a VM, or if attaching
            // fails, env stays null: the helpers are skipped and the adapter is still deleted.
            if (vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED)
                attached = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK;
            if (env)
                adapter->destroyHelperInstances(env);
            delete adapter;
            // Follows the delete, so the destructor still runs on an attached thread.
            if (attached)
                vm->DetachCurrentThread();
        }
        catch (const std::exception& e)
        {
            // An exception leaving a thread's function would end the process through
            // std::terminate, so it is logged here.
            printStackTrace("destroyInstance", std::string(typeid(e).name()) + ", message = " + e.what());
        }
        catch (...)
        {
            printStackTrace("destroyInstance", "unexpected exception");
        }
    }).detach();
}
