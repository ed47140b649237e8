// Device-info and battery-status events of the device monitor's adapter.
#include "vostrel/DeviceMonitorJniAdapter.h"

#include "vostrel/AdapterOperation.h"
#include "vostrel/JavaCallback.h"
#include "vostrel/JniHelperFunctions.h"
#include "vostrel/JniScoped.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

#include <cstdint>

namespace {
// Turns the monitor's per-frame callback into two Java events, one sent periodically and one sent
// when a watched device's battery status differs from the stored one. Both share a single monitor
// callback: connecting or registering installs it when the first event is wanted, and
// disconnecting or unregistering removes it when neither is left. The flag, the period and the
// watch map are guarded by eventLock. onDeviceInfo reads them under the read lock, lets it go, and
// only then calls Java.
const char* const kLogger = "vostrel.DeviceMonitorJniAdapter";
const char* const kFailed =
    "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceMonitorFailedException";

// JNI finds a method by its exact name and signature, so these texts must change together with the
// Java handler.
const vostrel::CallbackTexts kOnDeviceInfoTexts{
    kLogger,
    "DeviceMonitorProxy",
    "onDeviceInfo",
    "(Lcom/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/ExtendedAddress;"
    "Lcom/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/DeviceMonitorInfo;)V",
    "void DeviceMonitorJniAdapter::onDeviceInfo(const std::tr1::tuple<int, std::vector<unsigned char, "
    "std::allocator<unsigned char> > >&, const zadode::access::DeviceMonitorInfo&)",
    "onDeviceInfo",
    true};
}  // namespace

void DeviceMonitorJniAdapter::installCallback() {
    if (deviceMonitor == nullptr) return;
    // The callback enters the gate first: the tear-down waits for a running
    // delivery, and a late one never touches an adapter that is going.
    std::shared_ptr<zadode::utility::CallGate> callGate = gate;
    DeviceMonitorJniAdapter* self = this;
    // The monitor's own period is 1 because the battery comparison needs every frame; the period
    // Java asked for is applied later, in onDeviceInfo.
    deviceMonitor->setCallback(
        [callGate, self](const MonitorKey& key, const zadode::access::DeviceMonitorInfo& info) {
            // The pass lives until the lambda returns, so it covers the whole delivery, the Java
            // handlers included.
            zadode::utility::CallGate::Pass pass(*callGate);
            if (pass) self->onDeviceInfo(key, info);
        },
        1);
}

void DeviceMonitorJniAdapter::removeCallback() {
    if (deviceMonitor != nullptr) deviceMonitor->setCallback(zadode::access::DeviceMonitor::Callback(), 0);
}

void DeviceMonitorJniAdapter::connectDeviceInfoEventSignal(JNIEnv* env, jobject, jint every) {
    vostrel::runAdapterOperation<void>(
        *this, env, "void DeviceMonitorJniAdapter::connectDeviceInfoEventSignal(JNIEnv*, _jobject*, jint)", kFailed,
        [&] {
            requireMonitor();
            // A negative period would act as a huge unsigned one: refused
            // before anything changes.
            if (every < 0)
                throw zadode::services::InvalidInputParameterException("Die Periode darf nicht negativ sein.");
            Poco::ScopedWriteRWLock lock(eventLock);
            if (deviceInfoConnected) return;  // the first period stays until a disconnect
            // A non-empty watch means the callback is already installed. The test has to come
            // before the flag is set only in the sense that the early return above has ruled out a
            // second connect.
            if (batteryWatch.empty()) installCallback();
            deviceInfoConnected = true;
            deviceInfoEvery = every;
        });
}

void DeviceMonitorJniAdapter::disconnectDeviceInfoEventSignal(JNIEnv* env, jobject) {
    vostrel::runAdapterOperation<void>(
        *this, env, "void DeviceMonitorJniAdapter::disconnectDeviceInfoEventSignal(JNIEnv*, _jobject*)", kFailed, [&] {
            requireMonitor();
            Poco::ScopedWriteRWLock lock(eventLock);
            deviceInfoConnected = false;
            // Without effect while disconnected, as the next connect overwrites it.
            deviceInfoEvery = 1;
            // Watched batteries still need the callback, so it goes only with the last entry.
            if (batteryWatch.empty()) removeCallback();
        });
}

void DeviceMonitorJniAdapter::registerBatteryStatusChangedEvent(JNIEnv*, jobject, jlong serialNumber,
                                                                jbyte batteryStatus) {
    // The conversion reads no state of the helper.
    const std::vector<unsigned char> serial = JniHelperFunctions().ConvertSerialNumberToVector(serialNumber);
    Poco::ScopedWriteRWLock lock(eventLock);
    // Has to run before the insert: afterwards the map is never empty and the callback would not
    // be installed.
    if (batteryWatch.empty() && !deviceInfoConnected) installCallback();
    // An entry that exists keeps its stored status.
    batteryWatch.insert(std::make_pair(serial, static_cast<unsigned char>(batteryStatus)));
}

void DeviceMonitorJniAdapter::unregisterBatteryStatusChangedEvent(JNIEnv*, jobject, jlong serialNumber) {
    const std::vector<unsigned char> serial = JniHelperFunctions().ConvertSerialNumberToVector(serialNumber);
    Poco::ScopedWriteRWLock lock(eventLock);
    // Erasing a serial number that is not watched changes nothing.
    batteryWatch.erase(serial);
    if (batteryWatch.empty() && !deviceInfoConnected) removeCallback();
}

// Decides first which events are due, then builds the Java objects, and sends device info before
// battery status when one frame triggers both.
void DeviceMonitorJniAdapter::onDeviceInfo(const MonitorKey& key, const zadode::access::DeviceMonitorInfo& info) {
    vostrel::JavaCallbackFrame frame(kOnDeviceInfoTexts);
    frame.run([&](vostrel::JavaCallbackFrame& f) {
        const std::vector<unsigned char>& serial = std::get<1>(key);
        bool deviceInfoDue = false;
        bool batteryDue = false;
        {
            Poco::ScopedReadRWLock lock(eventLock);
            const std::uint32_t every = static_cast<std::uint32_t>(deviceInfoEvery);
            // With a period of 5, counts 5, 10 and 15 are due and 7 is not (7 % 5 = 2). A period
            // of 0 stays connected but sends nothing, and testing it first keeps the modulo from
            // dividing by zero.
            deviceInfoDue = deviceInfoConnected && every != 0 && info.getIndCount() % every == 0;
            if (!serial.empty()) {
                auto it = batteryWatch.find(serial);
                // The registered jbyte was stored as unsigned char, so a Java -1 is held as 255
                // here.
                batteryDue = it != batteryWatch.end() && it->second != info.getBatteryStatus();
            }
        }
        if (!deviceInfoDue && !batteryDue) return;  // the Java VM is not touched

        JniHelperFunctions* helper = jniHelperFunctions;
        JavaVM* vm = javaVM.load();
        if (vm == nullptr) throw Poco::NullPointerException("Keine gültige JavaVM-Instanz vorhanden.", 0);
        if (helper == nullptr)
            throw Poco::NullPointerException("Keine gültige JniHelperFunctions-Instanz vorhanden.", 0);
        JNIEnv* env = f.enter(vm, deviceMonitorProxyRef.load(), onDeviceInfoMethodId);
        const jmethodID onBatteryStatusChanged =
            f.resolveMethod(onBatteryStatusChangedMethodId, "onBatteryStatusChanged", "(JB)V");

        const jlong serialNumber = serial.empty() ? 0 : helper->ConvertSerialNumberFromVector(serial);
        if (deviceInfoDue) {
            // Going through uint32 prevents sign extension: an address held as the int -1 reaches
            // Java as 4294967295, not as -1.
            const jlong address = static_cast<jlong>(static_cast<std::uint32_t>(zadode::access::DeviceMonitor::getAddress(key)));
            vostrel::ScopedLocalRef<> extendedAddress(env, createInstance_ExtendedAddress(env, address, serialNumber));
            // This throw also skips the battery event below. The stored status is then still the
            // old one, so the next differing frame tries again.
            if (!extendedAddress) {
                throw Poco::NullPointerException(
                    "Es konnte keine gültige Instanz der Java-Klasse ExtendedAddress erzeugt werden.", 0);
            }
            vostrel::ScopedLocalRef<> monitorInfo(
                env, createInstance_DeviceMonitorInfo(env, static_cast<jlong>(info.getIndCount()),
                                                      static_cast<jbyte>(info.getSignalStrength()),
                                                      static_cast<jbyte>(info.getRfIntSignalStrength()),
                                                      static_cast<jbyte>(info.getBatteryStatus()),
                                                      static_cast<jbyte>(info.getRfTransmitterType())));
            if (!monitorInfo) {
                throw Poco::NullPointerException(
                    "Es konnte keine gültige Instanz der Java-Klasse DeviceMonitorInfo erzeugt werden.", 0);
            }
            f.callVoid(extendedAddress.get(), monitorInfo.get());
        }
        if (batteryDue) {
            {
                // The entry is looked up again because the read lock was released and the iterator
                // may no longer be valid. Storing before the call stops repeats: with 0 stored, a
                // frame with 1 sends one event and the next frame with 1 sends none.
                Poco::ScopedWriteRWLock lock(eventLock);
                auto it = batteryWatch.find(serial);
                if (it != batteryWatch.end()) it->second = info.getBatteryStatus();
            }
            // Delivered even when the entry went meanwhile.
            f.callVoidMethod(onBatteryStatusChanged, serialNumber, static_cast<jbyte>(info.getBatteryStatus()));
        }
    });
}
