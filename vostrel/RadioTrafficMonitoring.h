#pragma once

// Radio-traffic level of a port as a leaky bucket of packets: every packet
// adds one to a capped counter; a check every `interval` seconds classifies
// the counter (0 nothing, 1 up to `threshold`, 2 more) and drains
// `threshold` from it. Each level change goes to the callback; the first
// packet after an empty counter reports level 1 at once on the counting
// thread, every other change is reported on the monitor's own thread.

#include <Poco/Mutex.h>
#include <Poco/Thread.h>

#include <atomic>
#include <functional>

class CyclicCallback;

class RadioTrafficMonitoring {
public:
    // Starts the monitor's thread; the first check runs at once. Without
    // `ownThread` no thread runs and the owner calls onCheckTraffic itself
    // (tests of the level rules, which need no real period).
    RadioTrafficMonitoring(std::function<void(int)> callback, int interval, bool ownThread = true);
    // Stops and joins the monitor's thread: a pause ends at once, a check in
    // progress (with its Java call) is waited for.
    virtual ~RadioTrafficMonitoring();

    void incrementPacketCounter();
    int getPacketCounter();
    void dekrementPacketCounter();
    void onCheckTraffic();
    void radioTrafficChanged();

    // Whether the calling thread is the monitor's own thread.
    bool isMonitorThread() const;

    RadioTrafficMonitoring(const RadioTrafficMonitoring&) = delete;
    RadioTrafficMonitoring& operator=(const RadioTrafficMonitoring&) = delete;

private:
    CyclicCallback* cyclicCallback;
    Poco::Thread* thread;
    int packetCounter;
    int thresholdFactor;
    int maxPacketCounterFactor;
    int maxPacketCounter;
    int threshold;
    int interval;
    Poco::FastMutex counterMutex;
    Poco::FastMutex callbackMutex;
    std::atomic<int> trafficLevel;
    std::function<void(int)> callback;
};
