#pragma once

// A runnable that calls one function, pauses a whole number of seconds and
// repeats until it is stopped. The owner runs it on a thread of its own:
// start a Poco::Thread with it, and to end it call `stop`, join the thread,
// then delete thread and runnable. `stop` wakes the pause at once, so the
// join waits only for a call that is under way, never for a pause.

#include <Poco/Runnable.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

class CyclicCallback : public Poco::Runnable {
public:
    // A negative interval pauses 0 seconds.
    CyclicCallback(std::function<void()> callback, long intervalSeconds, std::string name);
    virtual ~CyclicCallback();

    void run() override;
    // Ends the loop: a pause under way ends at once, a call under way is the
    // last one. Callable from any thread, also before the thread starts.
    void stop();

    // Set before the thread starts. After a call for which `idle` holds, the
    // loop sleeps without a time-out until `wake` (or `stop`), and then makes
    // its next call at the next point of its cycle (the last call's start plus
    // a whole number of intervals): calls that would find nothing to do are
    // left out, the others keep their rhythm, and an idle owner wakes no thread.
    void setIdle(std::function<bool()> idle);
    // Ends an idle sleep; callable from any thread.
    void wake();

private:
    // Waits the interval or until `stop`; true when stopped.
    bool pause();
    // Waits until `wake` or `stop`; true when stopped.
    bool sleepUntilWoken();
    // Waits until the deadline or `stop`; true when stopped.
    bool pauseUntil(std::chrono::steady_clock::time_point deadline);

    std::function<void()> callback;
    long intervalSeconds;
    std::atomic<bool> running;
    std::string name;
    std::mutex pauseMutex;
    std::condition_variable pauseCv;
    std::function<bool()> idle;
    bool woken = false;  // guarded by pauseMutex
};
