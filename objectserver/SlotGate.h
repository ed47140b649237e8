#pragma once
// Lets an object wait, when it goes, for its signal slots that are still
// running on other threads: disconnecting a Boost.Signals2 slot does not wait
// for a call in progress. A slot runs inside a Pass; close() refuses new
// passes and waits for the running ones, except those of the calling thread
// (a slot whose own call destroys the object must not wait for itself).

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace zadode {
namespace objectserver {

class SlotGate
{
public:
    class Pass
    {
    public:
        explicit Pass(SlotGate& gate) : gate(gate), entered(gate.enter()) {}
        ~Pass()
        {
            if (entered)
                gate.leave();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        // False when the gate was closed: the slot must do nothing.
        explicit operator bool() const { return entered; }

    private:
        SlotGate& gate;
        bool entered;
    };

    SlotGate() = default;
    SlotGate(const SlotGate&) = delete;
    SlotGate& operator=(const SlotGate&) = delete;

    void close();

private:
    bool enter();
    void leave();

    std::mutex mutex;
    std::condition_variable idle;
    std::map<std::thread::id, unsigned int> running;  // passes per thread
    unsigned int total = 0;
    bool closed = false;
};

} // namespace objectserver
} // namespace zadode
