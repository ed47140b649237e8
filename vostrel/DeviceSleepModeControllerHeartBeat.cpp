// The heart beat: its thread, the cycle (answered standby-on for heart-beat devices, the
// controller's own frames for the others in sweeps of three, the pings, the heart-beat
// telegram) and the bookkeeping behind it.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "vostrel/CyclicCallback.h"
#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Thread.h>

#include <algorithm>
#include <chrono>

using namespace sleepmode;

namespace {
// Devices per cycle that get the controller's own frames, and frames per device.
const int BurstDevicesPerCycle = 3;
const int BurstFramesPerDevice = 2;
const int StandbyOffBroadcasts = 5;

std::atomic<long> catchPauseMilliseconds(1000);

}  // namespace

void DeviceSleepModeControllerJniAdapter::setCatchPauseMilliseconds(long milliseconds) {
    catchPauseMilliseconds = milliseconds < 0 ? 0 : milliseconds;
}

namespace {
// The adapter whose cycle runs on this thread, if any, and the cycle's own service port.
thread_local const DeviceSleepModeControllerJniAdapter* cycleOnThisThread = nullptr;
thread_local const std::shared_ptr<zadode::services::ServicePort>* cycleServicePort = nullptr;

class CycleMark {
public:
    CycleMark(const DeviceSleepModeControllerJniAdapter* adapter,
              const std::shared_ptr<zadode::services::ServicePort>& servicePort)
        : previous_(cycleOnThisThread), previousPort_(cycleServicePort) {
        cycleOnThisThread = adapter;
        cycleServicePort = &servicePort;
    }
    ~CycleMark() {
        cycleOnThisThread = previous_;
        cycleServicePort = previousPort_;
    }
    CycleMark(const CycleMark&) = delete;
    CycleMark& operator=(const CycleMark&) = delete;

private:
    const DeviceSleepModeControllerJniAdapter* previous_;
    const std::shared_ptr<zadode::services::ServicePort>* previousPort_;
};
}  // namespace

bool DeviceSleepModeControllerJniAdapter::heartBeatExists() const {
    return heartBeatCallback != nullptr || heartBeatThread != nullptr || heartBeatEnabled.load();
}

bool DeviceSleepModeControllerJniAdapter::cycleStopped() const {
    if (cycleOnThisThread != this) return false;
    std::lock_guard<std::mutex> lock(cycleStopMutex);
    return cycleStopRequested;
}

std::shared_ptr<zadode::services::ServicePort> DeviceSleepModeControllerJniAdapter::servicePortHere() const {
    return cycleOnThisThread == this && cycleServicePort ? *cycleServicePort : servicePort;
}

void DeviceSleepModeControllerJniAdapter::startHeartBeat(JNIEnv* env, jshort interval) {
    static const char* const sig = "void DeviceSleepModeControllerJniAdapter::startHeartBeat(JNIEnv*, jshort)";
    // A pause of no or negative length would run the cycles without end or wrap to years:
    // refused before anything is stored, sent or started.
    if (interval <= 0) {
        const zadode::services::InvalidInputParameterException refused("input.HeartBeatInterval");
        ThrowJavaException(env, sig, refused.displayText(), refused.code(), FailedException);
        return;
    }
    // No holder of the mutex waits for a cycle or a callback, so a start from inside one takes
    // it like any other.
    std::lock_guard<std::mutex> lifecycle(heartBeatMutex);
    heartBeatTime = static_cast<unsigned char>(interval & 0xFF);
    // A start that meets a running stop counts as made just before it: the byte changes, the
    // stop ends the heart beat. It neither waits for the stop's join nor starts a cycle beside
    // the one being stopped.
    if (stopsUnderWay > 0) return;
    if (heartBeatCallback && heartBeatThread) {
        heartBeatEnabled = true;  // running: only the byte changes
        return;
    }
    const std::shared_ptr<zadode::utility::CallGate> gate = callbackGate;
    // The cycle's exchanges go through a service port of this heart beat, which its stop
    // closes: a request still queued for the transmit thread is then taken back.
    const std::shared_ptr<zadode::services::ServicePort> cyclePort = servicePort ? CreateServicePort(port) : nullptr;
    CyclicCallback* callback = new CyclicCallback(
        [this, gate, cyclePort] {
            zadode::utility::CallGate::Pass pass(*gate);
            if (!pass) return;  // the adapter is being torn down
            CycleMark mark(this, cyclePort);
            onHeartBeatTimeElapsed();
        },
        static_cast<long>(interval), "DeviceSleepModeController");
    Poco::Thread* thread = nullptr;
    try {
        thread = new Poco::Thread("DeviceSleepModeController-CyclicCallback");
        heartBeatEnabled = true;  // before the first cycle: the receive path counts its catches
        thread->start(*callback);
    } catch (...) {
        // A heart beat that did not start leaves nothing behind.
        heartBeatEnabled = false;
        delete thread;
        delete callback;
        throw;
    }
    heartBeatCallback = callback;
    heartBeatThread = thread;
    heartBeatServicePort = cyclePort;
}

void DeviceSleepModeControllerJniAdapter::endCycles(CyclicCallback* callback, Poco::Thread* thread,
                                                    const std::shared_ptr<zadode::services::ServicePort>& cyclePort) {
    {
        std::lock_guard<std::mutex> lock(cycleStopMutex);
        cycleStopRequested = true;  // the cycle ends at its next look; a catch wait ends now
    }
    cycleStopCv.notify_all();
    if (cyclePort) cyclePort->close();  // gives up the cycle's request that waits in the transmit queue
    if (callback) callback->stop();     // wakes the pause at once
    if (thread) {
        // Never joins itself: the dispatcher refuses a stop from inside a cycle.
        if (Poco::Thread::current() != thread) thread->join();
        delete thread;
    }
    delete callback;
    std::lock_guard<std::mutex> lock(cycleStopMutex);
    cycleStopRequested = false;
}

void DeviceSleepModeControllerJniAdapter::stopHeartBeat() {
    CyclicCallback* callback = nullptr;
    Poco::Thread* thread = nullptr;
    std::shared_ptr<zadode::services::ServicePort> cyclePort;
    {
        // Taken out under the mutex, joined without it: a start meanwhile sees the stop under way.
        std::lock_guard<std::mutex> lifecycle(heartBeatMutex);
        ++stopsUnderWay;
        std::swap(callback, heartBeatCallback);
        std::swap(thread, heartBeatThread);
        std::swap(cyclePort, heartBeatServicePort);
    }
    // The stop stays under way until its last broadcast, on every way out.
    struct UnderWay {
        DeviceSleepModeControllerJniAdapter& adapter;
        ~UnderWay() {
            std::lock_guard<std::mutex> lifecycle(adapter.heartBeatMutex);
            --adapter.stopsUnderWay;
        }
    } underWay{*this};
    // A stop that meets another one finds nothing to join: that one ends the cycle, this one
    // sends its broadcasts without waiting for it.
    if (callback || thread) endCycles(callback, thread, cyclePort);
    // Queued once each while the transmit thread runs; they go out at its pace.
    for (int i = 0; i < StandbyOffBroadcasts; ++i) sendBroadcastStandbyModeOff();
    heartBeatEnabled = false;
}

void DeviceSleepModeControllerJniAdapter::onHeartBeatTimeElapsed() {
    reportingFailures("onHeartBeatTimeElapsed", [&] { heartBeatCycle(); });
}

void DeviceSleepModeControllerJniAdapter::heartBeatCycle() {
    bool anyRegistered = false;
    {
        Poco::ScopedReadRWLock guard(devicesLock);
        anyRegistered = !devices.empty();
    }
    if (anyRegistered) {
        resetCatchDeviceIsInProgress();
        SkipList skipList;
        int burstCount = 0;
        for (;;) {
            waitUntilCatchDeviceIsInProgressCompleted();
            // A stop ends the cycle here: the sweep goes on with the next heart beat.
            if (cycleStopped()) return;
            const DeviceData device = getNextDeviceData(skipList);
            if (device.serialNumber.empty()) break;
            const VectorSerialNumber& s = device.serialNumber;
            if (device.heartBeatModeEnabled && !device.heartBeatAlreadyAttempted) {
                answeredStandbyOn(device, skipList);
            } else if (burstCount >= BurstDevicesPerCycle || isDeviceAlreadyProcessed(s)) {
                skipList.insert(s);
            } else {
                // Cut short by the stop before a frame went out: not served in this sweep.
                if (!sendSystemBroadcastStandbyModeOnWithoutWaitToResponse(s, BurstFramesPerDevice) && cycleStopped())
                    return;
                skipList.insert(s);
                ++burstCount;
                setDeviceAlreadyProcessed(s);
            }
        }
        // Fewer than three served: the sweep is complete, the next cycle starts a new one.
        if (burstCount < BurstDevicesPerCycle) clearListDevicesAlreadyProcessed();
    }
    pingPermanentPoweredDevices();
    if (cycleStopped()) return;
    sendBroadcastHeartBeat();
}

void DeviceSleepModeControllerJniAdapter::answeredStandbyOn(const DeviceData& device,
                                                            SkipList& skipList) {
    const VectorSerialNumber& s = device.serialNumber;
    if (!setDeviceToHeartBeatHandling(s)) {
        // Caught or removed meanwhile: nothing to do for it in this cycle.
        skipList.insert(s);
        return;
    }
    if (!sendSystemBroadcastStandbyModeOn(s)) {
        if (cycleStopped()) {
            // Cut short by the stop: not an attempt, the next heart beat tries it again.
            Poco::ScopedWriteRWLock guard(devicesLock);
            if (deviceInHeartBeatHandling == s) deviceInHeartBeatHandling.clear();
            return;
        }
        setHeartBeatAlreadyAttempted(s);
        skipList.insert(s);
        return;
    }
    const jlong value = toJavaSerialNumber(s);
    {
        Poco::ScopedWriteRWLock guard(devicesLock);
        devices.erase(s);
        registeredDevices = devices.size();
        if (deviceInHeartBeatHandling == s) deviceInHeartBeatHandling.clear();
        if (devices.empty() && !localisationModeActive) disconnectPacketSignalRxIfIdle();
    }
    onDeviceSleepModeDisabled(value, true);
}

void DeviceSleepModeControllerJniAdapter::pingPermanentPoweredDevices() {
    reportingFailures("pingPermanentPoweredDevices", [&] {
        SkipList skipList;
        if (!isContainerWithPermanentPoweredDeviceToPingEmpty()) {
            for (;;) {
                waitUntilCatchDeviceIsInProgressCompleted();
                if (cycleStopped()) return;  // the entries not reported stay for the next cycle
                const DeviceData device = getNextPermanentPoweredDeviceToPing(skipList);
                if (device.serialNumber.empty()) break;
                if (pingDevice(device.individualAddress)) {
                    onDeviceReceiveStateChanged(toJavaSerialNumber(device.serialNumber), true);
                    erasePermanentPoweredDeviceToPing(device);
                } else {
                    skipList.insert(device.serialNumber);
                }
            }
        }
        if (isContainerWithPermanentPoweredDeviceToPingEmpty()) return;
        pingUnansweredAgain();
    });
}

void DeviceSleepModeControllerJniAdapter::pingUnansweredAgain() {
    // Whoever did not answer is pinged once more, and Java hears that result.
    for (;;) {
        if (cycleStopped()) return;
        const DeviceData device = getNextPermanentPoweredDeviceToPing({});
        if (device.serialNumber.empty()) return;
        const jlong value = toJavaSerialNumber(device.serialNumber);
        const bool answered = pingDevice(device.individualAddress);
        // A ping cut short by the stop is no answer to report.
        if (!answered && cycleStopped()) return;
        onDeviceReceiveStateChanged(value, answered);
        erasePermanentPoweredDeviceToPing(device);
    }
}

void DeviceSleepModeControllerJniAdapter::resetCatchDeviceIsInProgress() {
    Poco::ScopedWriteRWLock guard(catchLock);
    catchDeviceIsInProgress = 0;
}

void DeviceSleepModeControllerJniAdapter::waitUntilCatchDeviceIsInProgressCompleted() {
    for (;;) {
        int caught = 0;
        {
            Poco::ScopedWriteRWLock guard(catchLock);
            caught = catchDeviceIsInProgress;
            catchDeviceIsInProgress = 0;
        }
        if (caught == 0) return;
        // One pause unit per caught device, with no adapter lock held; a stop wakes it.
        std::unique_lock<std::mutex> lock(cycleStopMutex);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(catchPauseMilliseconds.load() * caught);
        if (cycleStopCv.wait_until(lock, until, [&] { return cycleStopRequested; })) return;
    }
}

DeviceData DeviceSleepModeControllerJniAdapter::getNextDeviceData(const SkipList& skipList) {
    Poco::ScopedReadRWLock guard(devicesLock);
    // Every skipped key lies at or before the walk's position: the next device follows it.
    const auto it = skipList.empty() ? devices.begin() : devices.upper_bound(*skipList.rbegin());
    if (it != devices.end()) return it->second;
    DeviceData none;
    none.serialNumber.clear();
    return none;
}

VectorSerialNumber DeviceSleepModeControllerJniAdapter::getNextDevice(const SkipList& skipList) {
    return getNextDeviceData(skipList).serialNumber;
}

bool DeviceSleepModeControllerJniAdapter::setDeviceToHeartBeatHandling(VectorSerialNumber serialNumber) {
    // Re-checked under the write lock: the device may have been caught, removed or attempted
    // since the walk read it. One answered standby-on per registration.
    Poco::ScopedWriteRWLock guard(devicesLock);
    const auto it = devices.find(serialNumber);
    if (it == devices.end() || it->second.heartBeatAlreadyAttempted) return false;
    deviceInHeartBeatHandling = serialNumber;
    return true;
}

void DeviceSleepModeControllerJniAdapter::setHeartBeatAlreadyAttempted(VectorSerialNumber serialNumber) {
    Poco::ScopedWriteRWLock guard(devicesLock);
    const auto it = devices.find(serialNumber);
    if (it != devices.end()) it->second.heartBeatAlreadyAttempted = true;
    if (deviceInHeartBeatHandling == serialNumber) deviceInHeartBeatHandling.clear();
}

bool DeviceSleepModeControllerJniAdapter::isDeviceAlreadyProcessed(VectorSerialNumber serialNumber) {
    return devicesAlreadyProcessed.count(serialNumber) != 0;
}

void DeviceSleepModeControllerJniAdapter::setDeviceAlreadyProcessed(VectorSerialNumber serialNumber) {
    devicesAlreadyProcessed.insert(serialNumber);
}

void DeviceSleepModeControllerJniAdapter::clearListDevicesAlreadyProcessed() { devicesAlreadyProcessed.clear(); }

bool DeviceSleepModeControllerJniAdapter::isContainerWithPermanentPoweredDeviceToPingEmpty() {
    Poco::ScopedReadRWLock guard(pingListLock);
    return permanentPoweredDevicesToPing.empty();
}

DeviceData DeviceSleepModeControllerJniAdapter::getNextPermanentPoweredDeviceToPing(const SkipList& skipList) {
    Poco::ScopedReadRWLock guard(pingListLock);
    for (const DeviceData& device : permanentPoweredDevicesToPing)
        if (skipList.count(device.serialNumber) == 0) return device;
    DeviceData none;
    none.serialNumber.clear();
    return none;
}

void DeviceSleepModeControllerJniAdapter::erasePermanentPoweredDeviceToPing(DeviceData device) {
    Poco::ScopedWriteRWLock guard(pingListLock);
    const auto it = std::find_if(permanentPoweredDevicesToPing.begin(), permanentPoweredDevicesToPing.end(),
                                 [&](const DeviceData& d) { return d.serialNumber == device.serialNumber; });
    if (it != permanentPoweredDevicesToPing.end()) permanentPoweredDevicesToPing.erase(it);
}
