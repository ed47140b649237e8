#pragma once

// A runnable that calls one function, pauses a whole number of seconds and
// repeats until it is stopped. The owner runs it on a thread of its own:
// start a Poco::Thread with it, and to end it call `stop`, join the thread,
// then delete thread and runnable. The pause is not interrupted by `stop`,
// so the join waits at most one call plus one pause.

#include <Poco/Runnable.h>

#include <atomic>
#include <functional>
#include <string>

class CyclicCallback : public Poco::Runnable {
public:
    // A negative interval pauses 0 seconds.
    CyclicCallback(std::function<void()> callback, long intervalSeconds, std::string name);
    virtual ~CyclicCallback();

    void run() override;
    void stop();

private:
    std::function<void()> callback;
    long intervalSeconds;
    std::atomic<bool> running;
    std::string name;
};
