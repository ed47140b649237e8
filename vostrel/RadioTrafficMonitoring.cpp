#include "vostrel/RadioTrafficMonitoring.h"

#include "vostrel/CyclicCallback.h"
#include "vostrel/JniExceptionHelper.h"

RadioTrafficMonitoring::RadioTrafficMonitoring(std::function<void(int)> callback_, int interval_, bool ownThread)
    : cyclicCallback(nullptr),
      thread(nullptr),
      packetCounter(0),
      thresholdFactor(10),
      maxPacketCounterFactor(20),
      maxPacketCounter(20 * interval_),
      threshold(10 * interval_),
      interval(interval_),
      trafficLevel(0),
      callback(std::move(callback_)) {
    if (!ownThread) return;
    cyclicCallback = new CyclicCallback([this] { onCheckTraffic(); }, interval, "RadioTrafficMonitoring");
    // With nothing counted and level 0 a check has nothing to do: the thread
    // sleeps until the next packet is counted, and checks go on from then.
    cyclicCallback->setIdle([this] { return getPacketCounter() == 0 && trafficLevel == 0; });
    try {
        thread = new Poco::Thread();
        thread->start(*cyclicCallback);
    } catch (...) {
        delete thread;
        delete cyclicCallback;
        throw;
    }
}

RadioTrafficMonitoring::~RadioTrafficMonitoring() {
    if (cyclicCallback != nullptr) cyclicCallback->stop();
    if (thread != nullptr) {
        thread->join();
        delete thread;
    }
    delete cyclicCallback;
    cyclicCallback = nullptr;
    thread = nullptr;
}

bool RadioTrafficMonitoring::isMonitorThread() const {
    return thread != nullptr && Poco::Thread::current() == thread;
}

void RadioTrafficMonitoring::incrementPacketCounter() {
    // The first-packet report runs with counterMutex held, as the level
    // ordering needs: a check cannot read the counter between the count and
    // the report of level 1. The callback must not call back into the monitor.
    Poco::FastMutex::ScopedLock lock(counterMutex);
    if (packetCounter >= maxPacketCounter) return;
    ++packetCounter;
    if (packetCounter == 1 && trafficLevel != 1) {
        trafficLevel = 1;
        radioTrafficChanged();
    }
    if (packetCounter == 1 && cyclicCallback != nullptr) cyclicCallback->wake();
}

int RadioTrafficMonitoring::getPacketCounter() {
    Poco::FastMutex::ScopedLock lock(counterMutex);
    return packetCounter;
}

void RadioTrafficMonitoring::dekrementPacketCounter() {
    Poco::FastMutex::ScopedLock lock(counterMutex);
    packetCounter = packetCounter < threshold ? 0 : packetCounter - threshold;
}

void RadioTrafficMonitoring::onCheckTraffic() {
    try {
        const int c = getPacketCounter();
        int level = 0;
        if (c > threshold) {
            dekrementPacketCounter();
            level = 2;
        } else if (c > 0) {
            dekrementPacketCounter();
            level = 1;
        }
        if (level != trafficLevel) {
            trafficLevel = level;
            radioTrafficChanged();
        }
    } catch (...) {
        printStackTrace("onCheckTraffic", "unexpected exception");
    }
}

void RadioTrafficMonitoring::radioTrafficChanged() {
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    callback(trafficLevel);
}
