#pragma once
// Keeps the callers' sends of the object server in the order in which they
// stored their values, though they send without the store lock: a ticket is
// drawn under the store lock, and the send waits, after the lock is
// released, until the tickets drawn before it have had their turn.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace zadode {
namespace objectserver {

class SendTurnstile
{
public:
    // Where a ticket is, as reported to the test hook.
    enum class Stage
    {
        Queued,  // drawn, the store lock released, the turn not yet awaited
        Waiting  // about to wait for an earlier ticket's turn
    };

    // One place in the order. Drawn under the store lock; its turn passes
    // on when it is destroyed, whether it sent, failed or never had its turn,
    // so no failure holds up the tickets after it.
    class Ticket
    {
    public:
        explicit Ticket(SendTurnstile& turnstile);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

        // Waits until the tickets drawn before this one have passed. Never
        // called under the store lock.
        void waitForTurn();

    private:
        SendTurnstile& turnstile;
        const unsigned long number;
    };

    // Called, when set, at each stage of every ticket (tests only).
    static void setHookForTest(std::function<void(Stage)> hook);

private:
    unsigned long draw();
    void pass(unsigned long number);

    std::mutex mutex;
    std::condition_variable turnChanged;
    unsigned long nextTicket = 0;
    unsigned long turn = 0;
    // Tickets that passed before their turn came; the turn skips them.
    std::set<unsigned long> passedEarly;
};

} // namespace objectserver
} // namespace zadode
