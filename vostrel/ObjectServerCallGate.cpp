/*
 * Keeps one entry per running call, keyed by thread id, so a thread with nested calls appears more
 * than once. One mutex guards the entries and the closed flag, and each leave wakes the waiters to
 * test again. Close before waiting, or new calls can keep a waiter blocked.
 */
#include "vostrel/ObjectServerCallGate.h"

ObjectServerCallGate::ObjectServerCallGate() : closed(false)
{
}

bool ObjectServerCallGate::enter()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (closed)
        return false;
    inside.insert(std::this_thread::get_id());
    return true;
}

void ObjectServerCallGate::leave()
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = inside.find(std::this_thread::get_id());
    if (it != inside.end())
        inside.erase(it);
    idle.notify_all();
}

bool ObjectServerCallGate::close()
{
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    return inside.count(std::this_thread::get_id()) != 0;
}

bool ObjectServerCallGate::isClosed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
}

void ObjectServerCallGate::waitForOtherThreads()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex);
    // Entries {A, A, B} with self A compare 3 to 2, so the wait lasts until B leaves.
    idle.wait(lock, [&] { return inside.size() == inside.count(self); });
}

void ObjectServerCallGate::waitForAll()
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [&] { return inside.empty(); });
}
