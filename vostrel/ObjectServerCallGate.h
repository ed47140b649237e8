#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

// Counts the calls that are running inside one object-server adapter (native methods from
// Java and event deliveries from the object server), so that its tear-down can wait for
// them, or see that it runs inside one of them on its own thread.
//
// The gate is held by shared pointer: a call keeps it alive while it leaves, even when the
// adapter it guards is freed the moment the last call has left.
class ObjectServerCallGate
{
public:
    ObjectServerCallGate();

    // Registers a call of the current thread; false (nothing registered) once closed.
    bool enter();
    void leave();

    // Refuses every later enter. Returns whether the current thread is inside a call.
    bool close();
    bool isClosed() const;

    // Waits until no call of another thread is inside; calls of the current thread are not
    // waited for.
    void waitForOtherThreads();

    // Waits until no call at all is inside.
    void waitForAll();

private:
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::multiset<std::thread::id> inside;
    bool closed;
};

// Enters a gate for the lifetime of one scope.
class ObjectServerCallGuard
{
public:
    explicit ObjectServerCallGuard(ObjectServerCallGate& gate) : gate(gate), entered(gate.enter()) {}
    ~ObjectServerCallGuard()
    {
        if (entered)
            gate.leave();
    }
    bool isEntered() const { return entered; }

    ObjectServerCallGuard(const ObjectServerCallGuard&) = delete;
    ObjectServerCallGuard& operator=(const ObjectServerCallGuard&) = delete;

private:
    ObjectServerCallGate& gate;
    const bool entered;
};
