/*
 * Drives one update engine on behalf of a Java proxy and hands its reports back to Java. A process
 * is created first, then given its devices, then started with an image path; cancelling and
 * closing share one tear-down that also frees the process. Operations that change the process
 * serialise on processMutex, while the callbacks take only mutexes of their own, so a Java thread
 * can hold processMutex and wait for a run that is still reporting. createHelperInstances has to
 * succeed beforehand, because the callbacks reach Java through the references it stores.
 */
#include "vostrel/UpdateClientJniAdapter.h"

#include "vostrel/JavaCallback.h"
#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "vostrel/UpdateClientJavaNames.h"
#include "vostrel/UpdaterCallbackObj.h"
#include "updateClient/dllMain.h"
#include "updateClient/ImageFile.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/connector/KitLog.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/utility/LoggerFormatter.h"

#include <Poco/Exception.h>

#include <functional>
#include <typeinfo>

namespace {
const char* const Logger = "vostrel.UpdateClientJniAdapter";
// Set on the port when a process is created, after a completed tear-down and in the destructor, so
// the port is left with the same value whichever way a process ends.
const unsigned int ConfirmTimeoutMs = 800;
const int TrialTimeOutMs = 200;
// Shared by tearDown, enableUpdateStatus and refusedDuringRun, so a missing process reads the same
// to Java from each of them.
const char* const NoProcess = "Keine gültige Update-Prozess-Instanz vorhanden.";
// The longest wait for a run that has reported its completion to return.
const long RunEndWaitMs = 10000;

void log(Poco::Message::Priority prio, const std::string& text) { ZADODE_KIT_LOG(Logger, prio, text); }

// A failure around a callback's frame (its mutex): reported, never passed to the engine.
void reportEscaped(const char* place, const std::string& what) noexcept
{
    // Building the report can itself throw, for instance when memory runs out. The function is
    // noexcept, so an exception leaving it would terminate the process.
    try
    {
        printStackTrace(place, what);
    }
    catch (...)
    {
    }
}
}  // namespace

// References, ids and class start out null: createHelperInstances fills some of them, the
// callbacks look up the rest on first use.
UpdateClientJniAdapter::UpdateClientJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port)
    : jniHelperFunctions(nullptr),
      javaVM(nullptr),
      updateClientProxyRef(nullptr),
      onUpdateStatusMethodId(nullptr),
      onUpdateProcessCompletedMethodId(nullptr),
      deviceWithUpdateErrorClass(nullptr),
      deviceWithUpdateErrorCtorId(nullptr),
      deviceWithUpdateErrorTemplate(nullptr),
      updateProcess(nullptr),
      updaterCallbackObj(nullptr),
      updateStatusEnabled(false),
      closePending(false),
      runCompleted(false),
      gate(std::make_shared<zadode::utility::CallGate>())
{
    if (!port)
    {
        log(Poco::Message::PRIO_ERROR,
            createLogMessageString(
                "UpdateClientJniAdapter::UpdateClientJniAdapter(std::tr1::shared_ptr<zadode::access::FT12_SerialPort>)",
                "Keine gültige FT12SerialPort-Instanz vorhanden."));
        // Construction still succeeds. serialPort stays empty, and createHelperInstances later
        // turns that into a false result.
        return;
    }
    serialPort = port;
}

// The global references need a JNIEnv to be deleted, so they are released only by
// destroyHelperInstances, not here.
UpdateClientJniAdapter::~UpdateClientJniAdapter()
{
    // Nothing leaves the destructor: a failure here is logged and the rest still released.
    try
    {
        // Switched off before the wait below, so status reports that arrive while the run is
        // ending are only logged.
        updateStatusEnabled = false;
        if (updaterCallbackObj || updateProcess.load())
        {
            // The run uses the relay and the engine until it ends, so cancelling has to come
            // before freeProcess().
            if (CUpdate* engine = updateProcess.load())
                engine->cancel();
            freeProcess();
        }
        if (serialPort)
            serialPort->setLDataConfirmTimeout(ConfirmTimeoutMs);
    }
    catch (const std::exception& e)
    {
        log(Poco::Message::PRIO_ERROR,
            createLogMessageString("virtual UpdateClientJniAdapter::~UpdateClientJniAdapter()", e.what()));
    }
    catch (...)
    {
    }
}

// Fills only what is still missing, so a repeated call after a success keeps the first proxy and
// template and answers true. A failure takes everything down again: with a valid proxy but a null
// template, the proxy's global reference is made, the template check throws, and
// destroyHelperInstances deletes that reference before false is returned.
bool UpdateClientJniAdapter::createHelperInstances(JNIEnv* env, jobject proxy, jobject deviceWithUpdateErrorTemplateArg)
{
    try
    {
        if (!serialPort)
            throw Poco::NullPointerException("Keine gültige FT12SerialPort-Instanz vorhanden.");
        // The VM is kept rather than env, because a JNIEnv is valid only on its own thread and the
        // callbacks run on another one. GetJavaVM answers 0 on success and a negative value on
        // failure.
        if (!javaVM && (env->GetJavaVM(&javaVM) < 0 || !javaVM))
        {
            javaVM = nullptr;
            throw Poco::NullPointerException("Die JavaVM-Instanz konnte nicht ermittelt werden.");
        }
        if (!updateClientProxyRef)
        {
            // The proxy argument is a local reference that ends with this native call; the
            // callbacks need one that outlives it and works on other threads. NewGlobalRef gives
            // null when memory runs out, which is handled like a null proxy.
            updateClientProxyRef = proxy ? env->NewGlobalRef(proxy) : nullptr;
            if (!updateClientProxyRef)
                throw Poco::NullPointerException("Keine gültige (Java) UpdateClientProxy-Instanz vorhanden.");
        }
        if (!deviceWithUpdateErrorTemplate)
        {
            deviceWithUpdateErrorTemplate =
                deviceWithUpdateErrorTemplateArg ? env->NewGlobalRef(deviceWithUpdateErrorTemplateArg) : nullptr;
            if (!deviceWithUpdateErrorTemplate)
                throw Poco::NullPointerException("Keine gültige (Java) DeviceWithUpdateError-Instanz vorhanden.");
        }
        if (!jniHelperFunctions)
            jniHelperFunctions = new JniHelperFunctions();
        return true;
    }
    catch (const Poco::NullPointerException& e)
    {
        log(Poco::Message::PRIO_WARNING,
            createLogMessageString("bool UpdateClientJniAdapter::createHelperInstances(JNIEnv*, _jobject*, _jobject*)",
                                   e.displayText()));
        destroyHelperInstances(env);
        return false;
    }
}

// Also works on a half-built set, since each reference is tested and then nulled; a second call
// finds nothing left to release. The cached method ids go together with the class and proxy they
// belong to and are looked up again after the next createHelperInstances.
void UpdateClientJniAdapter::destroyHelperInstances(JNIEnv* env)
{
    onUpdateStatusMethodId = nullptr;
    onUpdateProcessCompletedMethodId = nullptr;
    deviceWithUpdateErrorCtorId = nullptr;
    // The loop runs over the addresses of the fields, so that it can null the fields themselves
    // and not copies.
    for (jobject* ref : {reinterpret_cast<jobject*>(&deviceWithUpdateErrorClass), &deviceWithUpdateErrorTemplate,
                         &updateClientProxyRef})
    {
        if (*ref)
        {
            env->DeleteGlobalRef(*ref);
            *ref = nullptr;
        }
    }
    if (jniHelperFunctions)
    {
        // The helper's own clean-up takes the JNIEnv, which a destructor could not receive, so it
        // has to run before the delete.
        jniHelperFunctions->Destroy(env);
        delete jniHelperFunctions;
        jniHelperFunctions = nullptr;
    }
    javaVM = nullptr;
}

int UpdateClientJniAdapter::getMaxDevices(JNIEnv*, jobject) { return MaxDevices; }

// True from creation until the process is freed, so also before startUpdate and after a finished
// run that has not been closed yet.
bool UpdateClientJniAdapter::isUpdateProcessActive(JNIEnv*, jobject) { return updateProcess.load() != nullptr; }

// Raising a Java exception does not stop the C++ code: it stays pending until the native call
// returns, so callers have to return right after this. Without the helper object the text goes to
// the log only.
void UpdateClientJniAdapter::ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message,
                                                int errorCode, const char* javaClassName)
{
    const std::string text = createExceptionMessageStringWithErrorCode(prettyFunction, message, errorCode);
    if (jniHelperFunctions)
    {
        jniHelperFunctions->ThrowExceptionByName(env, javaClassName, text.c_str());
        return;
    }
    log(Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
    log(Poco::Message::PRIO_ERROR,
        createLogMessageString(
            "virtual void UpdateClientJniAdapter::ThrowJavaException(JNIEnv*, std::string, std::string, int, const char*)",
            "Keine gültige JniHelperFunctions-Instanz vorhanden."));
}

bool UpdateClientJniAdapter::mayTearDownOnCurrentThread() const
{
    // The answer depends on the calling thread alone, not on whether a run is going on.
    return !vostrel::JavaCallbackFrame::onNativeCallbackThread();
}

void UpdateClientJniAdapter::createUpdateProcess(JNIEnv* env, jobject)
{
    static const char* const sig = "void UpdateClientJniAdapter::createUpdateProcess(JNIEnv*, _jobject*)";
    // Checked before the lock as well: a handler on the update thread must not wait for a
    // Java thread that waits for the run.
    if (updateProcess.load())
    {
        ThrowJavaException(env, sig, "Es gibt bereits einen aktiven Update-Prozess.", -1,
                           updateclientjni::UpdateProcessActiveException);
        return;
    }
    std::lock_guard<std::mutex> lock(processMutex);
    // Asked again because another Java thread may have created a process between the first check
    // and the lock.
    if (updateProcess.load())
    {
        ThrowJavaException(env, sig, "Es gibt bereits einen aktiven Update-Prozess.", -1,
                           updateclientjni::UpdateProcessActiveException);
        return;
    }
    serialPort->setLDataConfirmTimeout(ConfirmTimeoutMs);
    const zadode::knx::SixByteArray domainAddress(serialPort->getRfDomainAddress());
    // If the creation throws, the assignment is not reached and updateProcess stays null, so a
    // later call can try again.
    updateProcess = CreateCUpdateClassInstance(serialPort, domainAddress, TrialTimeOutMs);
    log(Poco::Message::PRIO_INFORMATION,
        std::string(sig) + " UpdateProcess created with DomainAddress = 0x" +
            zadode::utility::LoggerFormatter::toHex(serialPort->getRfDomainAddress()));
}

void UpdateClientJniAdapter::addDevice(JNIEnv* env, jobject, jlong serialNumber, jlong individualAddress)
{
    static const char* const sig = "void UpdateClientJniAdapter::addDevice(JNIEnv*, _jobject*, jlong, jlong)";
    // A handler on the update thread is refused before the lock: it must not wait behind a
    // Java thread that waits for the run. Java threads check (and may wait) under the lock.
    if (!mayTearDownOnCurrentThread() && refusedDuringRun(env, sig))
        return;
    std::lock_guard<std::mutex> lock(processMutex);
    // This check is the one that counts: between the first one and the lock the process may have
    // been freed or started.
    if (refusedDuringRun(env, sig))
        return;
    // Not null after the check above, and it stays valid while the lock is held, because
    // updateProcessFinished frees the engine under the same lock.
    CUpdate* engine = updateProcess.load();
    // Tested before adding: with 7 devices the eighth is still taken, with 8 the next one is
    // refused.
    if (engine->getNumDevices() >= MaxDevices)
    {
        ThrowJavaException(env, sig, "Es können höchstens 8 Geräte aktualisiert werden.", -1,
                           updateclientjni::UpdateClientFailedException);
        return;
    }
    // Only the low 16 bits of the address are kept, without an error for larger values: 0x11105
    // becomes 0x1105.
    p_ICDeviceType device(CreateCDeviceClassInstance(jniHelperFunctions->ConvertSerialNumberToVector(serialNumber),
                                                     static_cast<unsigned short>(individualAddress & 0xFFFF)));
    engine->addDevice(device->p_getInstance());
}

// True means that the refusal has already been raised through ThrowJavaException, so the caller
// only has to return. Callers on Java threads hold processMutex, which keeps the engine in place
// during the wait below.
bool UpdateClientJniAdapter::refusedDuringRun(JNIEnv* env, const char* signature)
{
    CUpdate* engine = updateProcess.load();
    if (!engine)
    {
        ThrowJavaException(env, signature, NoProcess, -1, updateclientjni::UpdateClientFailedException);
        return true;
    }
    // A run that has reported its completion returns at once: a Java thread waits for that
    // (bounded) rather than refuse a call made right after onUpdateProcessCompleted.
    const bool ending = runCompleted && mayTearDownOnCurrentThread() && engine->waitForRunEnd(RunEndWaitMs);
    // The wait above is skipped while runCompleted is false, so a call in the middle of a run is
    // refused at once. After the completion report a Java thread waits, and a successful wait sets
    // ending and lets the call through. A callback thread never gets ending, so its call is
    // refused as long as the engine is running.
    if (engine->isRunning() && !ending)
    {
        ThrowJavaException(env, signature, "Der Update-Prozess läuft noch.", -1,
                           updateclientjni::UpdateClientFailedException);
        return true;
    }
    return false;
}

// Only sets a flag, without the lock, so it can be called before or during a run. A second run of
// the same process keeps the setting, while a tear-down clears it and the next process has to
// enable it again.
void UpdateClientJniAdapter::enableUpdateStatus(JNIEnv* env, jobject)
{
    static const char* const sig = "void UpdateClientJniAdapter::enableUpdateStatus(JNIEnv*, _jobject*)";
    if (!updateProcess.load())
    {
        ThrowJavaException(env, sig, NoProcess, -1, updateclientjni::UpdateClientFailedException);
        return;
    }
    updateStatusEnabled = true;
}

// Everything that can be refused is checked before the relay and the engine are touched, so a bad
// path leaves the process as it was and startUpdate can be called again.
void UpdateClientJniAdapter::startUpdate(JNIEnv* env, jobject, jstring imagePath)
{
    static const char* const sig = "void UpdateClientJniAdapter::startUpdate(JNIEnv*, _jobject*, _jstring*)";
    // A handler on the update thread is refused before the lock: it must not wait behind a
    // Java thread that waits for the run. Java threads check (and may wait) under the lock.
    if (!mayTearDownOnCurrentThread() && refusedDuringRun(env, sig))
        return;
    std::lock_guard<std::mutex> lock(processMutex);
    if (refusedDuringRun(env, sig))
        return;
    CUpdate* engine = updateProcess.load();
    // A null path is a missing image; it never reaches GetStringUTFChars.
    std::string path;
    if (imagePath)
    {
        // The characters belong to the JVM and have to be given back; the scoped object does that
        // when the block ends, after they have been copied into path.
        vostrel::ScopedUtfChars chars(env, imagePath);
        if (!chars.ok())
            return;  // OutOfMemoryError is pending
        path = chars.str();
    }
    // Only a regular file is an image; the check opens it without blocking, so a FIFO or a
    // device cannot hold this thread while it has the lock and a call-gate pass.
    if (!imagePath || !imagefile::isRegularFile(path))
    {
        ThrowJavaException(env, sig, "Das Update-Image wurde nicht gefunden.", -1,
                           updateclientjni::UpdateClientFailedException);
        return;
    }
    using namespace std::placeholders;
    // The bound functions hold a plain this pointer, so the adapter has to outlive the run. The
    // new relay is built before the old one is deleted: if that throws, updaterCallbackObj still
    // points to a live object.
    ITUpdaterObj* relay = new UpdaterCallbackObj(std::bind(&UpdateClientJniAdapter::onUpdateStatus, this, _1, _2, _3),
                                                 std::bind(&UpdateClientJniAdapter::onUpdateProcessCompleted, this));
    // The earlier run has ended (checked above): its relay is no longer used.
    delete updaterCallbackObj;
    updaterCallbackObj = relay;
    // Reset before the run starts. Done afterwards, it could wipe out the completion of a very
    // short run, and refusedDuringRun would then refuse a call instead of waiting.
    runCompleted = false;
    // The relay has to be in place before updateImage, because the run reports through it.
    engine->setUpdateObject(relay);
    engine->updateImage(path);
    log(Poco::Message::PRIO_INFORMATION, std::string(sig) + " UpdateProcess  was started. UpdateImage = " + path);
}

// Cancelling does not merely stop the run: it frees the process as well, so another update needs
// createUpdateProcess and its devices again.
void UpdateClientJniAdapter::cancelUpdate(JNIEnv* env, jobject)
{
    tearDown("void UpdateClientJniAdapter::cancelUpdate(JNIEnv*, _jobject*)", env);
}

void UpdateClientJniAdapter::closeUpdateProcess(JNIEnv* env, jobject)
{
    tearDown("void UpdateClientJniAdapter::closeUpdateProcess(JNIEnv*, _jobject*)", env);
}

// Ends in one of three ways: an exception when there is no process, a mark for later on a callback
// thread, or the full tear-down on a Java thread. In the second case updateProcess stays set, so
// isUpdateProcessActive still answers true after the call.
void UpdateClientJniAdapter::tearDown(const char* signature, JNIEnv* env)
{
    if (!updateProcess.load())
    {
        ThrowJavaException(env, signature, NoProcess, -1, updateclientjni::UpdateClientFailedException);
        return;
    }
    if (!mayTearDownOnCurrentThread())
    {
        requestTearDownFromCallback();
        return;
    }
    updateProcessFinished();
}

void UpdateClientJniAdapter::requestTearDownFromCallback()
{
    // On the update thread (or another library thread): stop the run without waiting for it.
    // The engine stays until the run has left it; a Java thread frees it later.
    updateStatusEnabled = false;
    // Marked before the run is asked to stop, so a Java thread that then finds the run ended finds
    // the mark as well.
    closePending = true;
    if (CUpdate* engine = updateProcess.load())
        engine->requestCancel();
}

// Without a process it only clears the flags and sets the port's timeout, so calling it twice does
// no harm, but it does need a serial port. It must not run on the update thread, which would wait
// for its own end.
void UpdateClientJniAdapter::updateProcessFinished()
{
    std::lock_guard<std::mutex> lock(processMutex);
    // Cleared before the wait, so that reports of the ending run no longer go to Java.
    updateStatusEnabled = false;
    if (CUpdate* engine = updateProcess.load())
    {
        // Throws Poco::TimeoutException when the run does not end in 10 s: nothing is freed.
        engine->cancel();
        freeProcess();
    }
    // Not reached when cancel() throws: a pending close then stays marked and is tried again by
    // completePendingClose.
    closePending = false;
    serialPort->setLDataConfirmTimeout(ConfirmTimeoutMs);
}

// The caller must have ended the run first, since its thread uses both objects. Works with either
// pointer null.
void UpdateClientJniAdapter::freeProcess()
{
    delete updaterCallbackObj;
    updaterCallbackObj = nullptr;
    // exchange() nulls the field before the deletion begins, so threads that read updateProcess
    // without the lock see null and not an engine being destroyed.
    delete updateProcess.exchange(nullptr);
}

// Suppose a status handler closes the process at 40 %: the run is asked to stop and the mark is
// set. A native call from a Java thread that comes while the run is still going returns here
// without waiting; one that comes after its end frees the process.
void UpdateClientJniAdapter::completePendingClose()
{
    if (!closePending || !mayTearDownOnCurrentThread())
        return;
    CUpdate* engine = updateProcess.load();
    if (engine && engine->isRunning())
        return;
    updateProcessFinished();
}

void UpdateClientJniAdapter::onUpdateStatus(int progress, EUpdateStatus status, DeviceErrorMap errors)
{
    // The descriptor has to match the arguments of callVoid below in number, order and type: two
    // ints and a List.
    static const vostrel::CallbackTexts texts = {
        Logger, "UpdateClientProxy", "onUpdateStatus", "(IILjava/util/List;)V",
        "void UpdateClientJniAdapter::onUpdateStatus(int, EUpdateStatus, std::map<zadode::knx::SixByteArray, "
        "EUpdateErrorCodes, std::less<zadode::knx::SixByteArray>, std::allocator<std::pair<const "
        "zadode::knx::SixByteArray, EUpdateErrorCodes> > >)",
        "onUpdateStatus"};
    try
    {
        Poco::FastMutex::ScopedLock lock(statusMutex);
        // Tested under the mutex for each report, so enabling or a tear-down takes effect from the
        // next report on.
        if (!updateStatusEnabled)
        {
            log(Poco::Message::PRIO_INFORMATION,
                std::string(texts.signatureText) + " UpdateStatus ( updateProgress = " + std::to_string(progress) +
                    " % , updateStatus = " + std::to_string(static_cast<int>(status)) + " )\n");
            return;
        }
        vostrel::JavaCallbackFrame frame(texts);
        frame.run([&](vostrel::JavaCallbackFrame& f) {
            // The update thread has no JNIEnv passed down from Java, so the frame gets one from
            // the stored VM. It also receives the cached method id to work with.
            JNIEnv* env = f.enter(javaVM, updateClientProxyRef, onUpdateStatusMethodId);
            if (!jniHelperFunctions)
                throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
            jclass listClass = nullptr;
            jmethodID add = nullptr;
            vostrel::ScopedLocalRef<jobject> list(env, jniHelperFunctions->CreateJavaUtilArrayList(env, listClass, add));
            if (!list || !listClass || !add)
                throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
            // The list follows the map's order, ascending by serial number. Without failed devices
            // Java receives an empty list, not null.
            for (const auto& entry : errors)
            {
                const jlong serial = jniHelperFunctions->ConvertSerialNumberFromVector(entry.first.toVector());
                // Released at the end of each pass. No return to Java frees local references here
                // while the loop runs, so they would otherwise pile up with each device.
                vostrel::ScopedLocalRef<jobject> element(
                    env, createInstance_DeviceWithUpdateError(env, serial, static_cast<jint>(entry.second)));
                // The throw leaves the lambda before callVoid, so one element that cannot be built
                // means that Java does not get this report at all.
                if (!element)
                    throw Poco::NullPointerException(
                        "Die Java-Instanz "
                        "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceWithUpdateError "
                        "konnte nicht erzeugt werden!");
                env->CallBooleanMethod(list.get(), add, element.get());
                // Further JNI calls are not allowed while a Java exception is pending, so it is
                // checked after each add and before the next element.
                f.checkJavaException("CallBooleanMethod");
            }
            f.callVoid(static_cast<jint>(progress), static_cast<jint>(status), list.get());
        });
    }
    catch (const std::exception& e)
    {
        reportEscaped("onUpdateStatus", std::string(typeid(e).name()) + ", message = " + e.what());
    }
    catch (...)
    {
        reportEscaped("onUpdateStatus", "unexpected exception");
    }
}

// Does not look at updateStatusEnabled: Java is told of the completion even when status reports
// are off or a tear-down has begun.
void UpdateClientJniAdapter::onUpdateProcessCompleted()
{
    static const vostrel::CallbackTexts texts = {Logger,
                                                 "UpdateClientProxy",
                                                 "onUpdateProcessCompleted",
                                                 "()V",
                                                 "void UpdateClientJniAdapter::onUpdateProcessCompleted()",
                                                 "onUpdateProcessCompleted"};
    try
    {
        // Set before Java is called. The handler may wake another Java thread that calls
        // startUpdate at once, and refusedDuringRun must already see the flag to wait for the
        // run's end.
        runCompleted = true;
        Poco::FastMutex::ScopedLock lock(completedMutex);
        vostrel::JavaCallbackFrame frame(texts);
        frame.run([&](vostrel::JavaCallbackFrame& f) {
            f.enter(javaVM, updateClientProxyRef, onUpdateProcessCompletedMethodId);
            f.callVoid();
        });
    }
    catch (const std::exception& e)
    {
        reportEscaped("onUpdateProcessCompleted", std::string(typeid(e).name()) + ", message = " + e.what());
    }
    catch (...)
    {
        reportEscaped("onUpdateProcessCompleted", "unexpected exception");
    }
}

// Gives a local reference that the caller has to release, or null on failure. The class and the
// constructor id are looked up for the first failed device and reused for later ones.
jobject UpdateClientJniAdapter::createInstance_DeviceWithUpdateError(JNIEnv* env, jlong serialNumber, jint errorCode)
{
    static const char* const sig = "_jobject* UpdateClientJniAdapter::createInstance_DeviceWithUpdateError(JNIEnv*, jlong, jint)";
    try
    {
        if (!env)
            throw Poco::NullPointerException("Keine gültige JNIEnv-Instanz vorhanden.");
        if (!deviceWithUpdateErrorTemplate)
            throw Poco::NullPointerException("Keine gültige (Java) DeviceWithUpdateError-Instanz vorhanden.");
        if (!deviceWithUpdateErrorClass)
        {
            // The class comes from the template object, never from a lookup by name.
            vostrel::ScopedLocalRef<jclass> cls(env, env->GetObjectClass(deviceWithUpdateErrorTemplate));
            // Made global because the local reference ends with this call, and because a method id
            // is valid only while its class stays loaded.
            deviceWithUpdateErrorClass = cls ? static_cast<jclass>(env->NewGlobalRef(cls.get())) : nullptr;
            if (!deviceWithUpdateErrorClass)
                throw Poco::NullPointerException(
                    "Das Ermitteln der Java-Klassen-Referenz DeviceWithUpdateError ist fehlgeschlagen.");
        }
        if (!deviceWithUpdateErrorCtorId)
        {
            // The constructor takes a boxed Long and a plain int, which is why the serial number
            // is wrapped in an object below while the error code is passed directly.
            deviceWithUpdateErrorCtorId = env->GetMethodID(deviceWithUpdateErrorClass, "<init>", "(Ljava/lang/Long;I)V");
            if (!deviceWithUpdateErrorCtorId)
            {
                env->ExceptionClear();  // NoSuchMethodError: the failure is reported by its text
                throw Poco::NullPointerException("Keine gültige (Java) DeviceWithUpdateError-Instanz vorhanden.");
            }
        }
        vostrel::ScopedLocalRef<jobject> serial(env, jniHelperFunctions ? jniHelperFunctions->CreateJavaLangLong(env, serialNumber) : nullptr);
        if (!serial)
            throw Poco::NullPointerException("Die Java-Instanz java.lang.Long konnte nicht erzeugt werden!");
        jobject element = env->NewObject(deviceWithUpdateErrorClass, deviceWithUpdateErrorCtorId, serial.get(), errorCode);
        // NewObject gives null when the constructor throws. The exception is printed and cleared
        // here, so that the caller can go on using JNI and sees the failure as a null result.
        if (env->ExceptionCheck())
        {
            log(Poco::Message::PRIO_ERROR,
                createLogMessageString(sig, "Eine JNI-Exception wurde beim Aufruf der Funktion NewObject geworfen."));
            env->ExceptionDescribe();
            env->ExceptionClear();
        }
        return element;
    }
    catch (const Poco::NullPointerException& e)
    {
        log(Poco::Message::PRIO_ERROR, createLogMessageString(sig, e.displayText()));
        return nullptr;
    }
}
