/*
 * Counts passes per thread and in total under one mutex, so that close() can tell its caller's own
 * passes from those it must wait out.
 */
#include "objectserver/SlotGate.h"

namespace zadode {
namespace objectserver {

bool SlotGate::enter()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (closed)
        return false;
    ++running[std::this_thread::get_id()];
    ++total;
    return true;
}

void SlotGate::leave()
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = running.find(std::this_thread::get_id());
    if (it != running.end() && --it->second == 0)
        running.erase(it);
    --total;
    idle.notify_all();
}

void SlotGate::close()
{
    std::unique_lock<std::mutex> lock(mutex);
    closed = true;
    // With three passes running, one of them the caller's, this returns once total is down to 1.
    idle.wait(lock, [this] {
        auto own = running.find(std::this_thread::get_id());
        const unsigned int ownPasses = own == running.end() ? 0 : own->second;
        return total == ownPasses;
    });
}

} // namespace objectserver
} // namespace zadode
