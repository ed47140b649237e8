/*
 * Ticket numbers come from one counter and the turn from another, both starting at zero and
 * guarded by one mutex; a ticket may proceed when the two match.
 */
#include "objectserver/SendTurnstile.h"

namespace zadode {
namespace objectserver {

namespace {

std::function<void(SendTurnstile::Stage)>& hookForTest()
{
    static std::function<void(SendTurnstile::Stage)> hook;
    return hook;
}

void report(SendTurnstile::Stage stage)
{
    if (hookForTest())
        hookForTest()(stage);
}

} // namespace

void SendTurnstile::setHookForTest(std::function<void(Stage)> hook)
{
    hookForTest() = std::move(hook);
}

SendTurnstile::Ticket::Ticket(SendTurnstile& turnstile) : turnstile(turnstile), number(turnstile.draw())
{
}

SendTurnstile::Ticket::~Ticket()
{
    turnstile.pass(number);
}

void SendTurnstile::Ticket::waitForTurn()
{
    report(Stage::Queued);
    std::unique_lock<std::mutex> lock(turnstile.mutex);
    if (turnstile.turn == number)
        return;
    // The hook runs without the mutex; the predicate rechecks the turn after relocking, so a pass
    // in between is not missed.
    lock.unlock();
    report(Stage::Waiting);
    lock.lock();
    turnstile.turnChanged.wait(lock, [this] { return turnstile.turn == number; });
}

unsigned long SendTurnstile::draw()
{
    std::lock_guard<std::mutex> lock(mutex);
    return nextTicket++;
}

void SendTurnstile::pass(unsigned long number)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With turn 0, ticket 1 passing first is only noted; when ticket 0 passes, turn becomes 1,
        // then the loop erases 1 and stops at 2.
        if (number != turn)
        {
            passedEarly.insert(number);
            return;
        }
        ++turn;
        for (auto early = passedEarly.begin(); early != passedEarly.end() && *early == turn;
             early = passedEarly.erase(early))
            ++turn;
    }
    turnChanged.notify_all();
}

} // namespace objectserver
} // namespace zadode
