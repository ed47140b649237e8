// The device registry, the list of permanently powered devices to ping, and the Java calls
// that fill and empty them.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "vostrel/AdapterOperation.h"
#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "vostrel/JavaListWalk.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"

#include <Poco/Exception.h>

#include <algorithm>

using namespace sleepmode;

namespace {
// Slash-separated, because JNI's FindClass takes the class name in this form and not with dots.
const char* const DeviceSleepModeDataClassName =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceSleepModeData";
// Logged, not thrown: a null list ends the call early with nothing registered or removed.
const char* const NoList = "Keine gültige (Java) List-Instanz vorhanden.";

// Names the getter in the exception text, so a lookup that fails can be told apart from the other
// three.
std::string getterLookupText(const char* getter) {
    return std::string("Das Ermitteln der Methoden-ID (") + getter + ") der Java-Klasse-DeviceSleepModeData ist fehlgeschlagen.";
}

std::string indexText(jint index) { return std::to_string(static_cast<long>(index)); }
}  // namespace

// One element of a Java list of DeviceSleepModeData, as read.
struct DeviceSleepModeControllerJniAdapter::ListedDevice {
    // Kept in the form Java delivered, so cancelDisableSleepModeAtDevices can hand back the very
    // same number without converting a vector back.
    jlong serialNumber = 0;
    // Read for registration only; when cancelling, this field and heartBeatModeEnabled keep their
    // defaults and must not be relied on.
    jlong individualAddress = 0;
    bool sleepModeSupported = false;
    bool heartBeatModeEnabled = false;
};

// Either returns true or throws, so the caller can store the result as its "already looked up"
// flag. It has to run before readDeviceSleepModeData, which uses the cached class and method ids
// unchecked.
bool DeviceSleepModeControllerJniAdapter::lookUpDeviceSleepModeData(JNIEnv* env, bool forRegistration) {
    // Each id is looked up while it is missing and kept once found; a failure leaves the
    // virtual machine's own error pending for the Java caller.
    std::lock_guard<std::mutex> guard(classCacheMutex);
    if (!deviceSleepModeDataClass) {
        vostrel::ScopedLocalRef<jclass> cls(env, env->FindClass(DeviceSleepModeDataClassName));
        // The local reference from FindClass ends with this scope; the global one keeps the class
        // usable in later native calls and on other threads, and keeps the method ids taken from
        // it valid.
        if (cls) deviceSleepModeDataClass = static_cast<jclass>(env->NewGlobalRef(cls.get()));
        if (!deviceSleepModeDataClass)
            throw Poco::NullPointerException("Das Ermitteln der Java-Klassen-Referenz DeviceSleepModeData ist fehlgeschlagen.");
    }
    struct Getter {
        jmethodID* id;
        const char* name;
        const char* signature;
        // Registration needs all four getters, cancelling only two. If a cancel comes first, two
        // ids stay null, and the next registration looks up just those two.
        bool needed;
    } getters[] = {
        {&getSerialNumberMethod, "getSerialNumber", "()J", true},
        {&getIndividualAddressMethod, "getIndividualAddress", "()J", forRegistration},
        {&isSleepModeSupportedMethod, "isSleepModeSupported", "()Z", true},
        {&isHeartBeatModeEnabledMethod, "isHeartBeatModeEnabled", "()Z", forRegistration},
    };
    for (const Getter& g : getters) {
        if (!g.needed || *g.id) continue;
        *g.id = env->GetMethodID(deviceSleepModeDataClass, g.name, g.signature);
        // Ids found earlier in the loop are already stored, so a later attempt resumes at the
        // getter that failed.
        if (!*g.id) throw Poco::NullPointerException(getterLookupText(g.name));
    }
    return true;
}

// False means "skip this element", never "stop the list". The output may then be half filled, for
// example with a serial number but no address, so the caller drops it.
bool DeviceSleepModeControllerJniAdapter::readDeviceSleepModeData(JNIEnv* env, jobject element, bool forRegistration,
                                                                  ListedDevice& out) {
    static const char* const sig =
        "bool DeviceSleepModeControllerJniAdapter::readDeviceSleepModeData(JNIEnv*, _jobject*, bool, ListedDevice&)";
    // The null test is needed on its own: JNI's IsInstanceOf answers true for a null reference,
    // and the getters would then be called on nothing.
    if (!element || !env->IsInstanceOf(element, deviceSleepModeDataClass)) {
        SLEEP_LOG(Poco::Message::PRIO_WARNING,
                  createLogMessageString(sig, "Das Element ist keine gültige (Java) DeviceSleepModeData-Instanz "
                                              "und wird übersprungen."));
        return false;
    }
    // A getter that throws: its exception is described and cleared, the element skipped.
    auto thrown = [&](const char* getter) {
        // Asked after every getter, because a value returned by a call that threw is meaningless
        // and further Java calls must not be made while an exception is pending.
        if (!env->ExceptionCheck()) return false;
        env->ExceptionDescribe();
        env->ExceptionClear();
        SLEEP_LOG(Poco::Message::PRIO_WARNING,
                  createLogMessageString(sig, std::string("Eine JNI-Exception wurde beim Aufruf der Methode ") + getter +
                                                  " geworfen; das Element wird übersprungen."));
        return true;
    };
    out.serialNumber = env->CallLongMethod(element, getSerialNumberMethod);
    if (thrown("getSerialNumber")) return false;
    if (forRegistration) {
        out.individualAddress = env->CallLongMethod(element, getIndividualAddressMethod);
        if (thrown("getIndividualAddress")) return false;
    }
    out.sleepModeSupported = env->CallBooleanMethod(element, isSleepModeSupportedMethod) != JNI_FALSE;
    if (thrown("isSleepModeSupported")) return false;
    if (forRegistration) {
        out.heartBeatModeEnabled = env->CallBooleanMethod(element, isHeartBeatModeEnabledMethod) != JNI_FALSE;
        if (thrown("isHeartBeatModeEnabled")) return false;
    }
    return true;
}

// Turns the Java list into plain structs in list order, so the callers can take their locks
// afterwards without touching Java objects. Unusable elements are logged and left out; if the walk
// itself fails, whatever was collected up to then is still returned.
std::vector<DeviceSleepModeControllerJniAdapter::ListedDevice> DeviceSleepModeControllerJniAdapter::readListedDevices(
    JNIEnv* env, jobject list, bool forRegistration, const char* signature) {
    std::vector<ListedDevice> listed;
    bool lookedUp = false;
    const bool walked = vostrel::forEachJavaListElement(env, list, [&](jint index, jobject element) {
        // Done at the first element and not repeated, so the mutex in the lookup is taken once per
        // list instead of once per element.
        if (!lookedUp) lookedUp = lookUpDeviceSleepModeData(env, forRegistration);
        ListedDevice device;
        if (readDeviceSleepModeData(env, element, forRegistration, device))
            listed.push_back(device);
        else
            SLEEP_LOG(Poco::Message::PRIO_WARNING,
                      createLogMessageString(signature, "Element " + indexText(index) + " übersprungen."));
    });
    if (!walked)
        SLEEP_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(signature, "Die Liste konnte nicht gelesen werden."));
    if (!lookedUp) lookUpDeviceSleepModeData(env, forRegistration);  // an empty list checks the class too
    return listed;
}

// Registers a single device with the values passed in, while disableSleepModeAtDevices reads them
// from Java objects. The device counts as supporting sleep mode without being asked.
void DeviceSleepModeControllerJniAdapter::disableSleepModeAtDevice(JNIEnv* env, jlong serialNumber,
                                                                   jlong individualAddress, jshort objectIndex,
                                                                   jboolean heartBeatMode) {
    static const char* const sig = "void DeviceSleepModeControllerJniAdapter::disableSleepModeAtDevice(JNIEnv*, jlong, "
                                   "jlong, jshort, jboolean)";
    vostrel::runAdapterOperation<void>(*this, env, sig, FailedException, [&] {
        requireJniHelper();
        // The masks keep the low bits only: an address of 0x11203 becomes 0x1203, and an object
        // index of -1 becomes 0xFF.
        insertDevice(jniHelper->ConvertSerialNumberToVector(serialNumber),
                     static_cast<unsigned short>(individualAddress & 0xFFFF),
                     static_cast<unsigned char>(objectIndex & 0xFF), heartBeatMode != 0);
        // Connected after the insertion, because onRxPacket discards packets while the registry is
        // empty and the localisation mode is off.
        if (!isPacketSignalRxConnected()) connectPacketSignalRx();
    });
}

// Registering a serial number again changes nothing: if it is stored with object index 1 and comes
// again with 2, 1 remains. New values take effect only after the device has been removed.
void DeviceSleepModeControllerJniAdapter::insertDevice(VectorSerialNumber serialNumber, unsigned short individualAddress,
                                                       unsigned char objectIndex, bool heartBeatModeEnabled) {
    DeviceData device;
    device.serialNumber = serialNumber;
    device.individualAddress = individualAddress;
    device.objectIndex = objectIndex;
    device.heartBeatAlreadyAttempted = false;
    device.sleepModeSupported = true;
    device.heartBeatModeEnabled = heartBeatModeEnabled;
    Poco::ScopedWriteRWLock guard(devicesLock);
    devices.emplace(serialNumber, device);  // the first registration stays
    // Set while the write lock is still held, so the count matches the map as this change left it.
    // Every function here that changes the map does the same.
    registeredDevices = devices.size();
}

void DeviceSleepModeControllerJniAdapter::disableSleepModeAtDevices(JNIEnv* env, jobject, jobject list) {
    static const char* const sig = "void DeviceSleepModeControllerJniAdapter::disableSleepModeAtDevices(JNIEnv*, "
                                   "_jobject*, _jobject*)";
    reportingFailures("disableSleepModeAtDevices", [&] {
        if (!list) {
            SLEEP_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoList));
            return;
        }
        // The elements are read first, without a lock: no adapter lock is held while Java runs.
        const std::vector<ListedDevice> listed = readListedDevices(env, list, true, sig);
        requireJniHelper();
        {
            // Both locks are taken in this order, registry first and ping list second, as in
            // cancelDisableSleepModeAtDevices. Reversing it in one place could deadlock the two
            // calls against each other.
            Poco::ScopedWriteRWLock devicesGuard(devicesLock);
            Poco::ScopedWriteRWLock pingGuard(pingListLock);
            for (const ListedDevice& d : listed) {
                DeviceData record;
                record.serialNumber = jniHelper->ConvertSerialNumberToVector(d.serialNumber);
                record.individualAddress = static_cast<unsigned short>(d.individualAddress & 0xFFFF);
                // The listed data carries no object index, so each device from a list gets this
                // same fixed value.
                record.objectIndex = 0xFF;
                record.heartBeatAlreadyAttempted = false;
                record.sleepModeSupported = d.sleepModeSupported;
                record.heartBeatModeEnabled = d.heartBeatModeEnabled;
                // Decides which container the device lives in. The registry ignores a serial
                // number it already holds, but the ping list is a plain sequence: a device listed
                // twice is stored there twice.
                if (record.sleepModeSupported)
                    devices.emplace(record.serialNumber, record);
                else
                    permanentPoweredDevicesToPing.push_back(record);
            }
            registeredDevices = devices.size();
        }
        if (!isPacketSignalRxConnected()) connectPacketSignalRx();
    });
}

// Undoes disableSleepModeAtDevices and returns a Java list of the serial numbers it dealt with.
// The result stays null when the list is null or an error comes before the ArrayList exists.
jobject DeviceSleepModeControllerJniAdapter::cancelDisableSleepModeAtDevices(JNIEnv* env, jobject, jobject list) {
    static const char* const sig = "_jobject* DeviceSleepModeControllerJniAdapter::cancelDisableSleepModeAtDevices("
                                   "JNIEnv*, _jobject*, _jobject*)";
    jobject result = nullptr;
    reportingFailures("cancelDisableSleepModeAtDevices", [&] {
        if (!list) {
            SLEEP_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, NoList));
            return;
        }
        const std::vector<ListedDevice> listed = readListedDevices(env, list, false, sig);
        requireJniHelper();

        // Collected as plain numbers under the locks; the Java objects are built from them only
        // after both locks are released.
        std::vector<jlong> handled;
        {
            Poco::ScopedWriteRWLock devicesGuard(devicesLock);
            Poco::ScopedWriteRWLock pingGuard(pingListLock);
            for (const ListedDevice& d : listed) {
                const VectorSerialNumber serial = jniHelper->ConvertSerialNumberToVector(d.serialNumber);
                // The flag in this list, not the one stored at registration, picks the container
                // to search, so it has to match the earlier one for the device to be found.
                if (d.sleepModeSupported) {
                    devices.erase(serial);
                    // Also withdraws a device that the receive path is answering right now;
                    // endCatch then finds no mark and does not put it back.
                    devicesInCatch.erase(serial);
                    handled.push_back(d.serialNumber);  // also when it was not registered
                    continue;
                }
                // Runs to the end instead of stopping at the first match, since the same device
                // may be stored several times. Two stored entries put its number in the result
                // twice, none leaves it out. The iterator advances only when nothing was erased,
                // because erase already returns the next position.
                for (auto it = permanentPoweredDevicesToPing.begin(); it != permanentPoweredDevicesToPing.end();) {
                    if (it->serialNumber == serial) {
                        it = permanentPoweredDevicesToPing.erase(it);
                        handled.push_back(d.serialNumber);  // once per entry removed
                    } else {
                        ++it;
                    }
                }
            }
            registeredDevices = devices.size();
        }

        jclass listClass = nullptr;
        jmethodID add = nullptr;
        result = jniHelper->CreateJavaUtilArrayList(env, listClass, add);
        if (!result || !listClass || !add) {
            // A half-made result is released and reset, so Java gets null and not a list that
            // could not be filled.
            if (result) env->DeleteLocalRef(result);
            result = nullptr;
            throw Poco::NullPointerException("Die Java-Instanz java.util.ArrayList konnte nicht erzeugt werden!");
        }
        for (jlong value : handled) {
            // Each Long's local reference is released at the end of its turn; otherwise a long
            // list could use up the local references of this native call.
            vostrel::ScopedLocalRef<jobject> number(env, jniHelper->CreateJavaLangLong(env, value));
            if (!number) {
                SLEEP_LOG(Poco::Message::PRIO_ERROR,
                          createLogMessageString(sig, "Es konnte keine gültige Instanz der Java-Klasse Object erzeugt werden."));
                continue;
            }
            env->CallBooleanMethod(result, add, number.get());
            if (env->ExceptionCheck()) {
                SLEEP_LOG(Poco::Message::PRIO_ERROR,
                          createLogMessageString(sig, "Eine JNI-Exception wurde beim Aufruf der Funktion CallObjectMethod geworfen."));
                env->ExceptionDescribe();
                // Cleared so the next turn may call Java again; only this one number is missing
                // from the result.
                env->ExceptionClear();
            }
        }
    });
    return result;
}

// Looks in the registry only: a permanently powered device in the ping list gives false, and so
// does a device taken out by the receive path while its answer is being sent. The last parameter
// is not used.
jboolean DeviceSleepModeControllerJniAdapter::has(JNIEnv* env, jlong serialNumber, jlong) {
    static const char* const sig = "bool DeviceSleepModeControllerJniAdapter::has(JNIEnv*, jlong, jlong)";
    return vostrel::runAdapterOperation<jboolean>(*this, env, sig, FailedException, [&]() -> jboolean {
        requireJniHelper();
        const VectorSerialNumber serial = jniHelper->ConvertSerialNumberToVector(serialNumber);
        Poco::ScopedReadRWLock guard(devicesLock);
        return devices.count(serial) != 0 ? JNI_TRUE : JNI_FALSE;
    });
}

void DeviceSleepModeControllerJniAdapter::removeDevice(JNIEnv* env, jlong serialNumber, jlong) {
    static const char* const sig = "void DeviceSleepModeControllerJniAdapter::removeDevice(JNIEnv*, jlong, jlong)";
    vostrel::runAdapterOperation<void>(*this, env, sig, FailedException, [&] {
        requireJniHelper();
        eraseDevice(jniHelper->ConvertSerialNumberToVector(serialNumber));
    });
}

// Removes the device in all three places that can refer to it, under one lock, so neither a
// running catch nor the heart beat handling holds on to it.
void DeviceSleepModeControllerJniAdapter::eraseDevice(VectorSerialNumber serialNumber) {
    Poco::ScopedWriteRWLock guard(devicesLock);
    devices.erase(serialNumber);
    devicesInCatch.erase(serialNumber);
    registeredDevices = devices.size();
    // If this stayed set, findDeviceAndEraseIt would keep refusing the device after a new
    // registration.
    if (deviceInHeartBeatHandling == serialNumber) deviceInHeartBeatHandling.clear();
    // The localisation mode depends on received packets too, so an empty registry alone is not
    // enough to disconnect.
    if (devices.empty() && !localisationModeActive) disconnectPacketSignalRxIfIdle();
}

void DeviceSleepModeControllerJniAdapter::clear() { eraseAllDevices(); }

// Empties the registry and the catch marks together, so an answer that fails afterwards cannot
// bring its device back. The ping list is not touched.
void DeviceSleepModeControllerJniAdapter::eraseAllDevices() {
    Poco::ScopedWriteRWLock guard(devicesLock);
    devices.clear();
    devicesInCatch.clear();
    registeredDevices = 0;
    if (!localisationModeActive) disconnectPacketSignalRxIfIdle();
}

// Search and removal share one write lock, so of two threads that see the same device only one
// gets true. Passing a place for the record starts a catch, which the caller must finish with
// endCatch on every path, as onRxPacketSteps does; with null the device is simply removed.
bool DeviceSleepModeControllerJniAdapter::findDeviceAndEraseIt(VectorSerialNumber serialNumber, DeviceData* removed) {
    Poco::ScopedWriteRWLock guard(devicesLock);
    const auto it = devices.find(serialNumber);
    if (it == devices.end()) return false;
    // The device stays registered and the telegram goes unanswered by the receive path.
    if (deviceInHeartBeatHandling == serialNumber) return false;  // the heart beat is handling it
    if (removed) {
        *removed = it->second;
        // This mark stands for the device while it is missing from the map. It lets a removal by
        // Java during the sending be noticed.
        devicesInCatch.insert(serialNumber);
    }
    devices.erase(it);
    registeredDevices = devices.size();
    return true;
}

// Second half of a catch. After an answer only the mark goes; after a failed sending the saved
// record returns to the registry, provided the mark is still there.
void DeviceSleepModeControllerJniAdapter::endCatch(const DeviceData& caught, bool putBack) {
    Poco::ScopedWriteRWLock guard(devicesLock);
    // Gone from the catch list: Java removed the device meanwhile, and its removal stands.
    const bool stillCaught = devicesInCatch.erase(caught.serialNumber) != 0;
    // Tested after the erase, so the mark is gone in either case and cannot affect a later catch
    // of the same device.
    if (!putBack || !stillCaught) return;
    devices.emplace(caught.serialNumber, caught);  // a registration made meanwhile stands
    registeredDevices = devices.size();
    // A removal of another device may have found the registry empty meanwhile and taken the
    // slot; the device put back is served again (not once the adapter is coming to rest).
    if (!callbackGate->isClosed()) connectPacketSignalRx();
}

// Covers the registry only, not the ping list, and the answer may be outdated as soon as the lock
// is released.
bool DeviceSleepModeControllerJniAdapter::isContainerWithDevicesEmpty() {
    Poco::ScopedReadRWLock guard(devicesLock);
    return devices.empty();
}

// Same test as has, for native callers that already hold the serial number as a vector.
bool DeviceSleepModeControllerJniAdapter::findDevice(VectorSerialNumber serialNumber) {
    Poco::ScopedReadRWLock guard(devicesLock);
    return devices.count(serialNumber) != 0;
}
