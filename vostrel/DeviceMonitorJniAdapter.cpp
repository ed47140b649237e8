// Life cycle, Java value objects and table operations of the device monitor's adapter.
#include "vostrel/DeviceMonitorJniAdapter.h"

#include "vostrel/AdapterOperation.h"
#include "vostrel/JavaCallback.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "zadode/access/AccessPortException.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/connector/KitLog.h"

#include <Poco/Exception.h>

#include <cstdint>

namespace {
const char* const kLogger = "vostrel.DeviceMonitorJniAdapter";
// Java class for failures of the table operations in general, such as a missing monitor or an
// unusable address object.
const char* const kFailed =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceMonitorFailedException";
// Raised by `get` alone, so that Java can tell an address without a record from a real failure.
const char* const kNonexistent =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceInfoNonexistentException";
const char* const kNoMonitor = "Keine gültige DeviceMonitor-Instanz vorhanden.";
const char* const kNoJniHelper = "Keine gültige JniHelperFunctions-Instanz vorhanden.";
const char* const kNoJavaExtendedAddress = "Keine gültige (Java) ExtendedAddress-Instanz vorhanden.";
const char* const kNoJavaDeviceMonitorInfo = "Keine gültige (Java) DeviceMonitorInfo-Instanz vorhanden.";
const char* const kNoExtendedAddressClass =
    "Das Ermitteln der Java-Klassen-Referenz ExtendedAddress ist fehlgeschlagen.";
const char* const kNoDeviceMonitorInfoClass =
    "Das Ermitteln der Java-Klassen-Referenz DeviceMonitorInfo ist fehlgeschlagen.";
const char* const kNoEnv = "Keine gültige JNIEnv-Instanz vorhanden.";
const char* const kNewObjectFailed = "Eine JNI-Exception wurde beim Aufruf der Funktion NewObject geworfen.";

const char* const kConvertSignature =
    "std::tr1::tuple<int, std::vector<unsigned char, std::allocator<unsigned char> > > "
    "DeviceMonitorJniAdapter::convertToExtendedAddress(JNIEnv*, _jobject*)";

// The signature is turned into a std::string first; without that, adding the ": " literal would
// try to add two pointers and not compile.
#define DM_LOG(priority, signature, text) ZADODE_KIT_LOG(kLogger, (priority), std::string(signature) + ": " + (text))

// Describes and clears a Java exception left pending by a failed lookup.
void clearPending(JNIEnv* env) {
    // Most JNI functions must not be called while an exception is pending. Clearing it also lets
    // ThrowJavaException raise the adapter's own exception afterwards, as that method only logs
    // when one is already pending.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

// A global reference to the class of `object`, or null.
jclass globalClassOf(JNIEnv* env, jobject object) {
    // GetObjectClass gives a local reference that ends with the current native call, so the class
    // is promoted to a global one before it is cached. `object` must not be null, and the caller
    // owns the result and has to delete it.
    vostrel::ScopedLocalRef<jclass> local(env, env->GetObjectClass(object));
    if (!local) return nullptr;
    return static_cast<jclass>(env->NewGlobalRef(local.get()));
}

// Serial numbers are 48 bits; wider Java values are cut.
const std::uint64_t kSerialMask = 0xFFFFFFFFFFFFull;
}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

DeviceMonitorJniAdapter::DeviceMonitorJniAdapter(std::shared_ptr<zadode::access::FT12_SerialPort> port)
    : deviceMonitor(nullptr),
      jniHelperFunctions(nullptr),
      javaVM(nullptr),
      deviceMonitorProxyRef(nullptr),
      extendedAddressTemplate(nullptr),
      deviceMonitorInfoTemplate(nullptr),
      onDeviceInfoMethodId(nullptr),
      onBatteryStatusChangedMethodId(nullptr),
      extendedAddressClass(nullptr),
      extendedAddressCtorId(nullptr),
      getIndividualAddressMethodId(nullptr),
      getSerialNumberMethodId(nullptr),
      deviceMonitorInfoClass(nullptr),
      deviceMonitorInfoCtorId(nullptr),
      deviceInfoConnected(false),
      deviceInfoEvery(1),
      gate(std::make_shared<zadode::utility::CallGate>()) {
    static const char* const sig =
        "DeviceMonitorJniAdapter::DeviceMonitorJniAdapter(std::tr1::shared_ptr<zadode::access::FT12_SerialPort>)";
    // A null port does not make construction fail: the adapter exists without a monitor.
    // createHelperInstances then returns false, and the table operations fail in requireMonitor.
    if (!port) {
        DM_LOG(Poco::Message::PRIO_ERROR, sig, "Keine gültige FT12SerialPort-Instanz vorhanden.");
        return;
    }
    deviceMonitor = new zadode::access::DeviceMonitor(*port);
    DM_LOG(Poco::Message::PRIO_INFORMATION, sig, "DeviceMonitor-Instanz erzeugt.");
}

DeviceMonitorJniAdapter::~DeviceMonitorJniAdapter() {
    // No JNIEnv is at hand here, so the global references and the JNI helper are not released by
    // the destructor. destroyHelperInstances has to run before it, or they leak.
    static const char* const sig = "virtual DeviceMonitorJniAdapter::~DeviceMonitorJniAdapter()";
    // The monitor goes first: once it has waited for its frame in work, no
    // callback can start while the adapter's own members go.
    if (deviceMonitor != nullptr) {
        delete deviceMonitor;
        deviceMonitor = nullptr;
        DM_LOG(Poco::Message::PRIO_INFORMATION, sig, "DeviceMonitor-Instanz gelöscht.");
    } else {
        DM_LOG(Poco::Message::PRIO_WARNING, sig, kNoMonitor);
    }
    batteryWatch.clear();
}

bool DeviceMonitorJniAdapter::createHelperInstances(JNIEnv* env, jobject proxy, jobject extendedAddress,
                                                    jobject deviceMonitorInfo) {
    static const char* const sig =
        "bool DeviceMonitorJniAdapter::createHelperInstances(JNIEnv*, _jobject*, _jobject*, _jobject*)";
    // Each step fills only what is still null, so a second call keeps the references it finds. A
    // failure at any step releases everything, including what an earlier successful call had set
    // up.
    try {
        if (deviceMonitor == nullptr) throw Poco::NullPointerException(kNoMonitor, 0);
        if (javaVM.load() == nullptr) {
            // A JNIEnv belongs to one thread and must not be kept, whereas the JavaVM is valid on
            // all threads and can give each its own JNIEnv.
            JavaVM* vm = nullptr;
            if (env->GetJavaVM(&vm) < 0 || vm == nullptr)
                throw Poco::NullPointerException("Die JavaVM-Instanz konnte nicht ermittelt werden.", 0);
            javaVM = vm;
        }
        if (deviceMonitorProxyRef.load() == nullptr) {
            // The arguments are local references that end with this native call, so the proxy and
            // both templates are kept as global ones. NewGlobalRef can return null when memory
            // runs out, hence the test on its result and not just on the argument.
            jobject ref = proxy != nullptr ? env->NewGlobalRef(proxy) : nullptr;
            if (ref == nullptr)
                throw Poco::NullPointerException("Keine gültige (Java) DeviceMonitorProxy-Instanz vorhanden.", 0);
            deviceMonitorProxyRef = ref;
        }
        if (extendedAddressTemplate == nullptr) {
            // The templates are kept for their classes: later code asks the object for its class
            // instead of looking it up by name. A lookup by name on a natively created thread
            // would use the system class loader, which may not know the application's classes.
            extendedAddressTemplate = extendedAddress != nullptr ? env->NewGlobalRef(extendedAddress) : nullptr;
            if (extendedAddressTemplate == nullptr) throw Poco::NullPointerException(kNoJavaExtendedAddress, 0);
        }
        if (deviceMonitorInfoTemplate == nullptr) {
            deviceMonitorInfoTemplate =
                deviceMonitorInfo != nullptr ? env->NewGlobalRef(deviceMonitorInfo) : nullptr;
            if (deviceMonitorInfoTemplate == nullptr) throw Poco::NullPointerException(kNoJavaDeviceMonitorInfo, 0);
        }
        if (jniHelperFunctions == nullptr) jniHelperFunctions = new JniHelperFunctions();
        return true;
    } catch (const Poco::NullPointerException& e) {
        DM_LOG(Poco::Message::PRIO_WARNING, sig, e.displayText());
        // destroyHelperInstances locks cacheMutex, a mutex that is not recursive, so this method
        // must not hold it at this point.
        destroyHelperInstances(env);
        return false;
    }
}

void DeviceMonitorJniAdapter::destroyHelperInstances(JNIEnv* env) {
    // The same mutex guards the lookups of the class and method caches, so none of them sees a
    // half-cleared set. The method ids go together with the classes, as an id is valid only while
    // its class stays loaded.
    std::lock_guard<std::mutex> lock(cacheMutex);
    onDeviceInfoMethodId = nullptr;
    onBatteryStatusChangedMethodId = nullptr;
    extendedAddressCtorId = nullptr;
    getIndividualAddressMethodId = nullptr;
    getSerialNumberMethodId = nullptr;
    deviceMonitorInfoCtorId = nullptr;
    // Taking the pointer by reference lets the lambda set the member itself to null, for jclass
    // and jobject alike. A repeated call then finds null and deletes nothing twice.
    auto release = [env](auto& ref) {
        if (ref != nullptr) {
            env->DeleteGlobalRef(ref);
            ref = nullptr;
        }
    };
    release(extendedAddressClass);
    release(deviceMonitorInfoClass);
    // The exchange takes the reference out in one step, so even with two callers only one gets it
    // and deletes it.
    jobject proxy = deviceMonitorProxyRef.exchange(nullptr);
    if (proxy != nullptr) env->DeleteGlobalRef(proxy);
    release(extendedAddressTemplate);
    release(deviceMonitorInfoTemplate);
    if (jniHelperFunctions != nullptr) {
        // Destroy comes before the delete because it needs the JNIEnv, which a destructor is not
        // given.
        jniHelperFunctions->Destroy(env);
        delete jniHelperFunctions;
        jniHelperFunctions = nullptr;
    }
    javaVM = nullptr;
}

bool DeviceMonitorJniAdapter::mayTearDownOnCurrentThread() const {
    // Tearing down waits until the running calls and events have left. A thread that is itself
    // inside a call or a native callback would wait for its own end, so it gets false here.
    return !gate->heldByCurrentThread() && !vostrel::JavaCallbackFrame::onNativeCallbackThread();
}

void DeviceMonitorJniAdapter::bringToRest() {
    // A callback that became due before this meets the closed gate.
    Poco::ScopedWriteRWLock lock(eventLock);
    // The write lock is granted only after the holders of the read lock have left and stays held
    // to the end of this method. The callback is emptied before the subscription ends, so a frame
    // arriving between the two steps finds nothing to call. An adapter without a monitor has
    // nothing to stop.
    if (deviceMonitor != nullptr) {
        deviceMonitor->setCallback(zadode::access::DeviceMonitor::Callback(), 0);
        deviceMonitor->disconnect();
    }
}

void DeviceMonitorJniAdapter::ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message,
                                                 int errorCode, const char* javaClassName) {
    // Despite its name this method returns normally: a JNI exception is only marked as pending and
    // takes effect when the native method returns to Java. Callers must therefore leave their
    // operation themselves afterwards.
    const std::string text = createExceptionMessageStringWithErrorCode(prettyFunction, message, errorCode);
    if (jniHelperFunctions != nullptr) {
        // Raising a second exception while one is pending is not allowed in JNI, so the new text
        // then goes to the log only, as it does when there is no JNIEnv.
        if (env != nullptr && !env->ExceptionCheck()) {
            jniHelperFunctions->ThrowExceptionByName(env, javaClassName, text.c_str());
        } else {
            // A Java exception is pending already: it is what Java sees.
            ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
        }
        return;
    }
    // Without the helper, before createHelperInstances or after destroyHelperInstances, nothing
    // can be raised in Java. Both the original failure and the reason it stays out of Java are
    // logged.
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, createLogMessageString(prettyFunction, text));
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                   createLogMessageString("virtual void DeviceMonitorJniAdapter::ThrowJavaException(JNIEnv*, "
                                          "std::string, std::string, int, const char*)",
                                          kNoJniHelper));
}

void DeviceMonitorJniAdapter::requireMonitor() const {
    // Called first in the table operations, inside the code that turns Poco exceptions into Java
    // ones, so a missing monitor reaches Java as kFailed and not as a null dereference.
    if (deviceMonitor == nullptr) throw Poco::NullPointerException(kNoMonitor, 0);
}

// ---------------------------------------------------------------------------
// Java value objects

jclass DeviceMonitorJniAdapter::extendedAddressClassLocked(JNIEnv* env) {
    // The caller must hold cacheMutex. The class is looked up at first use and then kept; after a
    // failure the cache stays null, so the next call tries again. The adapter owns the returned
    // reference, and callers must not delete it.
    if (extendedAddressTemplate == nullptr) throw Poco::NullPointerException(kNoJavaExtendedAddress, 0);
    if (extendedAddressClass == nullptr) {
        extendedAddressClass = globalClassOf(env, extendedAddressTemplate);
        if (extendedAddressClass == nullptr) throw Poco::NullPointerException(kNoExtendedAddressClass, 0);
    }
    return extendedAddressClass;
}

jclass DeviceMonitorJniAdapter::deviceMonitorInfoClassLocked(JNIEnv* env) {
    // Follows the same rules as extendedAddressClassLocked: cacheMutex is held by the caller, and
    // the reference stays the adapter's own.
    if (deviceMonitorInfoTemplate == nullptr) throw Poco::NullPointerException(kNoJavaDeviceMonitorInfo, 0);
    if (deviceMonitorInfoClass == nullptr) {
        deviceMonitorInfoClass = globalClassOf(env, deviceMonitorInfoTemplate);
        if (deviceMonitorInfoClass == nullptr) throw Poco::NullPointerException(kNoDeviceMonitorInfoClass, 0);
    }
    return deviceMonitorInfoClass;
}

DeviceMonitorJniAdapter::MonitorKey DeviceMonitorJniAdapter::convertToExtendedAddress(JNIEnv* env,
                                                                                      jobject extendedAddress) {
    // Works in three steps: find the getter ids under the lock, call the getters without it, then
    // build the monitor's key from the two numbers. Failures leave as Poco exceptions with no Java
    // exception pending.
    try {
        jmethodID getIndividualAddress;
        jmethodID getSerialNumber;
        {
            // Held for the cache lookup only. The getters below are Java code that could come back
            // into this adapter, and a thread that locked this mutex twice would block itself.
            std::lock_guard<std::mutex> lock(cacheMutex);
            if (extendedAddress == nullptr) throw Poco::NullPointerException(kNoJavaExtendedAddress, 0);
            jclass cls = extendedAddressClassLocked(env);
            // Ids of the template's class are used on its instances only.
            if (!env->IsInstanceOf(extendedAddress, cls)) throw Poco::NullPointerException(kNoJavaExtendedAddress, 0);
            if (getIndividualAddressMethodId == nullptr) {
                // "()J" means no arguments and a long result. If the method is missing,
                // GetMethodID returns null and leaves a NoSuchMethodError pending, which has to be
                // cleared before the C++ exception takes over.
                getIndividualAddressMethodId = env->GetMethodID(cls, "getIndividualAddress", "()J");
                if (getIndividualAddressMethodId == nullptr) {
                    clearPending(env);
                    throw Poco::NullPointerException("Das Ermitteln der Methoden-ID (getIndividualAddress) der "
                                                     "Java-Klasse-ExtendedAddress ist fehlgeschlagen.",
                                                     0);
                }
            }
            if (getSerialNumberMethodId == nullptr) {
                getSerialNumberMethodId = env->GetMethodID(cls, "getSerialNumber", "()J");
                if (getSerialNumberMethodId == nullptr) {
                    clearPending(env);
                    throw Poco::NullPointerException("Das Ermitteln der Methoden-ID (getSerialNumber) der "
                                                     "Java-Klasse-ExtendedAddress ist fehlgeschlagen.",
                                                     0);
                }
            }
            // Copied to locals so that the cached members are not read after the lock is released.
            getIndividualAddress = getIndividualAddressMethodId;
            getSerialNumber = getSerialNumberMethodId;
        }
        const jlong individualAddress = env->CallLongMethod(extendedAddress, getIndividualAddress);
        // After an exception the returned number means nothing, and the second getter must not be
        // called while one is pending, so each call gets its own check.
        if (env->ExceptionCheck()) {
            clearPending(env);
            throw Poco::NullPointerException("Eine JNI-Exception wurde beim Aufruf der Funktion CallLongMethod geworfen.",
                                             0);
        }
        const jlong serialNumber = env->CallLongMethod(extendedAddress, getSerialNumber);
        if (env->ExceptionCheck()) {
            clearPending(env);
            throw Poco::NullPointerException("Eine JNI-Exception wurde beim Aufruf der Funktion CallLongMethod geworfen.",
                                             0);
        }
        // Only the low 32 bits of the address count. The Java value 4294967295 (0xFFFFFFFF)
        // becomes the int -1 in the key, and keys() turns it back into 4294967295.
        MonitorKey key(static_cast<int>(static_cast<std::uint32_t>(individualAddress)), std::vector<unsigned char>());
        // Serial number 0 names the record of frames without serial octets,
        // as keys() and the device-info event report it.
        if ((static_cast<std::uint64_t>(serialNumber) & kSerialMask) != 0) {
            // The mask serves this test only; the conversion receives the full value. A serial
            // number of 0x1000000000000 has just bit 48 set, so its masked value is 0 and the key
            // keeps an empty vector, exactly as for serial number 0.
            if (jniHelperFunctions == nullptr) throw Poco::NullPointerException(kNoJniHelper, 0);
            std::get<1>(key) = jniHelperFunctions->ConvertSerialNumberToVector(serialNumber);
        }
        return key;
    } catch (const Poco::Exception& e) {
        DM_LOG(Poco::Message::PRIO_ERROR, kConvertSignature, e.displayText());
        // Logged here and passed on, so that the calling operation decides which Java exception it
        // becomes.
        throw;
    }
}

jmethodID DeviceMonitorJniAdapter::constructorLocked(JNIEnv* env, jclass cls, jmethodID& cache, const char* signature,
                                                     const char* notFoundText) {
    // The caller holds cacheMutex and passes one of the adapter's members as `cache`, which is
    // filled through the reference. "<init>" is the name JNI gives to constructors. A failed
    // lookup leaves the cache null, so a later call searches again.
    if (cache == nullptr) {
        cache = env->GetMethodID(cls, "<init>", signature);
        if (cache == nullptr) {
            clearPending(env);
            throw Poco::NullPointerException(notFoundText, 0);
        }
    }
    return cache;
}

jobject DeviceMonitorJniAdapter::checkedNewObject(JNIEnv* env, const char* signature, jobject object) {
    // NewObject has already run when this method is entered, as its result is an argument, so a
    // pending exception comes from that construction. It is cleared so that the caller can go on
    // with further JNI calls. A null object without an exception is passed through, so callers
    // still have to test for null.
    if (env->ExceptionCheck()) {
        DM_LOG(Poco::Message::PRIO_ERROR, signature, kNewObjectFailed);
        env->ExceptionDescribe();
        env->ExceptionClear();
        if (object != nullptr) env->DeleteLocalRef(object);
        return nullptr;
    }
    return object;
}

jobject DeviceMonitorJniAdapter::createInstance_ExtendedAddress(JNIEnv* env, jlong individualAddress,
                                                                jlong serialNumber) {
    static const char* const sig =
        "_jobject* DeviceMonitorJniAdapter::createInstance_ExtendedAddress(JNIEnv*, jlong, jlong)";
    // A Poco null-pointer failure is logged and becomes a null result, not a Java exception. This
    // lets keys() leave out one element and carry on with the rest.
    try {
        if (env == nullptr) throw Poco::NullPointerException(kNoEnv, 0);
        jclass cls;
        jmethodID ctor;
        {
            std::lock_guard<std::mutex> lock(cacheMutex);
            cls = extendedAddressClassLocked(env);
            // "(JJ)V" stands for two longs, the individual address and then the serial number.
            // NewObject takes its arguments unchecked, so the order and types passed below have to
            // match this text and the Java constructor.
            ctor = constructorLocked(
                env, cls, extendedAddressCtorId, "(JJ)V",
                "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-ExtendedAddress ist fehlgeschlagen.");
        }
        // Runs after the lock is released, because a Java constructor may execute any code,
        // including a call back into this adapter.
        return checkedNewObject(env, sig, env->NewObject(cls, ctor, individualAddress, serialNumber));
    } catch (const Poco::NullPointerException& e) {
        DM_LOG(Poco::Message::PRIO_ERROR, sig, e.displayText());
        return nullptr;
    }
}

jobject DeviceMonitorJniAdapter::createInstance_DeviceMonitorInfo(JNIEnv* env, jlong indCount, jbyte signalStrength,
                                                                  jbyte rfIntSignalStrength, jbyte batteryStatus,
                                                                  jbyte rfTransmitterType) {
    static const char* const sig =
        "_jobject* DeviceMonitorJniAdapter::createInstance_DeviceMonitorInfo(JNIEnv*, jlong, jbyte, jbyte, jbyte, "
        "jbyte)";
    // Built like createInstance_ExtendedAddress: class and constructor are found under the lock,
    // the object is created without it, and a null result means the cause was logged.
    try {
        if (env == nullptr) throw Poco::NullPointerException(kNoEnv, 0);
        jclass cls;
        jmethodID ctor;
        {
            std::lock_guard<std::mutex> lock(cacheMutex);
            cls = deviceMonitorInfoClassLocked(env);
            // "(JBBBB)V" is one long followed by four bytes. All four bytes have the same type, so
            // swapping two of them would go unnoticed by compiler and JVM and only show as wrong
            // values in Java.
            ctor = constructorLocked(
                env, cls, deviceMonitorInfoCtorId, "(JBBBB)V",
                "Das Ermitteln der Methoden-ID (Konstuktor) der Java-Klasse-DeviceMonitorInfo ist fehlgeschlagen.");
        }
        return checkedNewObject(env, sig,
                                env->NewObject(cls, ctor, indCount, signalStrength, rfIntSignalStrength,
                                               batteryStatus, rfTransmitterType));
    } catch (const Poco::NullPointerException& e) {
        DM_LOG(Poco::Message::PRIO_ERROR, sig, e.displayText());
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Table operations

jobject DeviceMonitorJniAdapter::get(JNIEnv* env, jobject, jobject extendedAddress) {
    static const char* const sig = "_jobject* DeviceMonitorJniAdapter::get(JNIEnv*, _jobject*, _jobject*)";
    try {
        // The order matters for the error Java sees: a missing monitor and an unusable address
        // object are found before the lookup, so both come out as kFailed, never as a missing
        // record.
        requireMonitor();
        const MonitorKey key = convertToExtendedAddress(env, extendedAddress);
        // The record is held as a local copy, so creating the Java object below does not depend on
        // the table staying unchanged.
        const zadode::access::DeviceMonitorInfo record = deviceMonitor->get(key);
        // A Java byte is signed: a field value of 200 arrives as -56, and Java code gets 200 back
        // with & 0xFF.
        return createInstance_DeviceMonitorInfo(env, static_cast<jlong>(record.getIndCount()),
                                                static_cast<jbyte>(record.getSignalStrength()),
                                                static_cast<jbyte>(record.getRfIntSignalStrength()),
                                                static_cast<jbyte>(record.getBatteryStatus()),
                                                static_cast<jbyte>(record.getRfTransmitterType()));
    } catch (const Poco::NullPointerException& e) {
        ThrowJavaException(env, sig, e.displayText(), e.code(), kFailed);
    } catch (const zadode::access::AccessPortException& e) {
        // This is the one case reported as a nonexistent record. The handler has to stand before
        // the general one for Poco::Exception, which would otherwise report it as kFailed.
        ThrowJavaException(env, sig, e.displayText(), e.code(), kNonexistent);
    } catch (const Poco::Exception& e) {
        ThrowJavaException(env, sig, e.displayText(), e.code(), kFailed);
    }
    // Reached only after an exception was handled. Java ignores this value while an exception is
    // pending.
    return nullptr;
}

jboolean DeviceMonitorJniAdapter::has(JNIEnv* env, jobject, jobject extendedAddress) {
    return vostrel::runAdapterOperation<jboolean>(
        *this, env, "jboolean DeviceMonitorJniAdapter::has(JNIEnv*, _jobject*, _jobject*)", kFailed, [&] {
            requireMonitor();
            // The answer is mapped to JNI's own constants, and the conversion may throw, in which
            // case the monitor is not asked at all.
            return deviceMonitor->has(convertToExtendedAddress(env, extendedAddress)) ? JNI_TRUE : JNI_FALSE;
        });
}

void DeviceMonitorJniAdapter::remove(JNIEnv* env, jobject, jobject extendedAddress) {
    vostrel::runAdapterOperation<void>(
        *this, env, "void DeviceMonitorJniAdapter::remove(JNIEnv*, _jobject*, _jobject*)", kFailed, [&] {
            requireMonitor();
            // The address is converted before the monitor is called, so an unusable address object
            // leaves the table as it was.
            deviceMonitor->remove(convertToExtendedAddress(env, extendedAddress));
        });
}

void DeviceMonitorJniAdapter::clear(JNIEnv* env, jobject) {
    vostrel::runAdapterOperation<void>(*this, env, "void DeviceMonitorJniAdapter::clear(JNIEnv*, _jobject*)", kFailed,
                                       [&] {
                                           requireMonitor();
                                           // Empties the monitor's table only; the adapter's
                                           // battery watch and event connection are not touched
                                           // here.
                                           deviceMonitor->clear();
                                       });
}

jobject DeviceMonitorJniAdapter::keys(JNIEnv* env, jobject) {
    static const char* const sig = "_jobject* DeviceMonitorJniAdapter::keys(JNIEnv*, _jobject*)";
    // Declared outside the try block so that the final return can hand back whatever exists when
    // an exception is caught.
    jobject list = nullptr;
    try {
        requireMonitor();
        if (jniHelperFunctions == nullptr) throw Poco::NullPointerException(kNoJniHelper, 0);
        // The monitor's mutex is held for the copy only; the list is built without it.
        const std::vector<MonitorKey> all = deviceMonitor->keys();
        jclass listClass = nullptr;
        jmethodID add = nullptr;
        // The helper also fills in the list's class and the id of its add method, so all three are
        // checked before use.
        list = jniHelperFunctions->CreateJavaUtilArrayList(env, listClass, add);
        if (list == nullptr || listClass == nullptr || add == nullptr) {
            clearPending(env);
            throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!", 0);
        }
        for (const MonitorKey& key : all) {
            const std::vector<unsigned char>& serial = std::get<1>(key);
            // Mirrors convertToExtendedAddress: an empty vector becomes serial number 0, so an
            // address taken from this list leads back to the same record when it is passed to
            // `get`, `has` or `remove`.
            const jlong serialNumber = serial.empty() ? 0 : jniHelperFunctions->ConvertSerialNumberFromVector(serial);
            // Going through uint32 prevents sign extension: the stored int -1 becomes 4294967295,
            // where a direct cast to jlong would give -1.
            const jlong address = static_cast<jlong>(static_cast<std::uint32_t>(std::get<0>(key)));
            // Releases the element's local reference at the end of each pass. Without that, the
            // references would pile up until the native call returns, and a large table could
            // exhaust the space the JVM keeps for them. The list holds its own reference to the
            // element.
            vostrel::ScopedLocalRef<> element(env, createInstance_ExtendedAddress(env, address, serialNumber));
            if (!element) {
                DM_LOG(Poco::Message::PRIO_ERROR, sig,
                       "Es konnte keine gültige Instanz der Java-Klasse ExtendedAddress erzeugt werden.");
                // One element that cannot be created does not spoil the whole result, so the list
                // may be shorter than the monitor's table.
                continue;
            }
            env->CallBooleanMethod(list, add, element.get());
            // Cleared inside the loop because the next pass makes JNI calls again, which a pending
            // exception would forbid. The key concerned is missing from the list, and Java gets no
            // exception for it.
            if (env->ExceptionCheck()) {
                DM_LOG(Poco::Message::PRIO_ERROR, sig,
                       "Eine JNI-Exception wurde beim Aufruf der Funktion CallObjectMethod geworfen.");
                env->ExceptionDescribe();
                env->ExceptionClear();
            }
        }
        return list;
    } catch (const Poco::Exception& e) {
        ThrowJavaException(env, sig, e.displayText(), e.code(), kFailed);
    }
    return list;
}
