#include "vostrel/CyclicCallback.h"

#include "vostrel/JniExceptionHelper.h"
#include "zadode/connector/KitLog.h"

#include <algorithm>
#include <chrono>

namespace {
const char* const kLogger = "vostrel.CyclicCallback";
// Longest single pause the clock can take without overflowing its deadline
// (ten years); a longer interval pauses this long and then calls again.
const long kLongestPauseSeconds = 10L * 365 * 24 * 3600;
}

CyclicCallback::CyclicCallback(std::function<void()> callback_, long intervalSeconds_, std::string name_)
    : callback(std::move(callback_)), intervalSeconds(intervalSeconds_), running(true), name(std::move(name_)) {}

CyclicCallback::~CyclicCallback() {
    running = false;
    callback = nullptr;
}

bool CyclicCallback::pause() {
    const long seconds = intervalSeconds <= 0 ? 0 : std::min(intervalSeconds, kLongestPauseSeconds);
    std::unique_lock<std::mutex> lock(pauseMutex);
    // Spurious wake-ups and early returns are covered by the predicate: the
    // pause ends at the deadline or at stop, nothing else.
    pauseCv.wait_for(lock, std::chrono::seconds(seconds), [this] { return !running.load(); });
    return !running.load();
}

void CyclicCallback::setIdle(std::function<bool()> idle_) { idle = std::move(idle_); }

void CyclicCallback::wake() {
    {
        std::lock_guard<std::mutex> lock(pauseMutex);
        woken = true;
    }
    pauseCv.notify_all();
}

bool CyclicCallback::sleepUntilWoken() {
    std::unique_lock<std::mutex> lock(pauseMutex);
    pauseCv.wait(lock, [this] { return woken || !running.load(); });
    return !running.load();
}

bool CyclicCallback::pauseUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(pauseMutex);
    pauseCv.wait_until(lock, deadline, [this] { return !running.load(); });
    return !running.load();
}

void CyclicCallback::run() {
    using Clock = std::chrono::steady_clock;
    const Clock::duration period =
        std::chrono::seconds(intervalSeconds <= 0 ? 0 : std::min(intervalSeconds, kLongestPauseSeconds));
    try {
        while (running) {
            if (!callback) {
                running = false;
                break;
            }
            const Clock::time_point started = Clock::now();
            callback();
            if (idle) {
                {
                    // Cleared before the test: a wake that comes after it is kept.
                    std::lock_guard<std::mutex> lock(pauseMutex);
                    woken = false;
                }
                if (idle()) {
                    if (sleepUntilWoken()) break;
                    Clock::time_point next = started + period;
                    const Clock::time_point now = Clock::now();
                    if (period > Clock::duration::zero() && next < now) next += ((now - next) / period + 1) * period;
                    if (pauseUntil(next)) break;
                    continue;
                }
            }
            if (pause()) break;
        }
        if (zadode::connector::kitlog::enabled(kLogger, Poco::Message::PRIO_INFORMATION)) {
            zadode::connector::kitlog::writeOrThrow(
                kLogger, Poco::Message::PRIO_INFORMATION,
                "virtual void CyclicCallback::run(): Excecution finished (" + name + ")!", __FILE__, __LINE__);
        }
    } catch (...) {
        printStackTrace("run", "unexpected exception");
    }
}

void CyclicCallback::stop() {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   "void CyclicCallback::stop(): Stop excecution requested (" + name + ")!");
    {
        // Set under the pause's mutex, so a pause that is about to begin
        // sees it and one that is under way is woken.
        std::lock_guard<std::mutex> lock(pauseMutex);
        running = false;
    }
    pauseCv.notify_all();
}
