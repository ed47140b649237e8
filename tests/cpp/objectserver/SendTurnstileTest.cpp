// The order of the callers' sends when a ticket fails before its turn.

#include "objectserver/SendTurnstile.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using zadode::objectserver::SendTurnstile;

// A ticket whose wait fails before its turn (here the hook throws where the
// wait would begin) is skipped when the turn reaches it: the ticket after it
// has its turn as soon as the one before it passes. The hook throws for every
// wait, so a ticket left waiting fails instead of hanging.
TEST(SendTurnstile, ATicketThatFailsBeforeItsTurnHoldsUpNoLaterTicket)
{
    SendTurnstile::setHookForTest([](SendTurnstile::Stage stage) {
        if (stage == SendTurnstile::Stage::Waiting)
            throw std::runtime_error("the turn is another ticket's");
    });
    SendTurnstile turnstile;
    std::optional<SendTurnstile::Ticket> first(std::in_place, turnstile);
    std::optional<SendTurnstile::Ticket> failing(std::in_place, turnstile);
    std::optional<SendTurnstile::Ticket> last(std::in_place, turnstile);

    EXPECT_THROW(failing->waitForTurn(), std::runtime_error);
    failing.reset();
    EXPECT_NO_THROW(first->waitForTurn());
    first.reset();
    EXPECT_NO_THROW(last->waitForTurn());
    last.reset();
    SendTurnstile::setHookForTest(nullptr);
}
