#pragma once

#include <chrono>
#include <cstddef>

namespace zadode {
namespace access {

// Counts the records a full table drops, in bursts, so that a flood of new
// senders costs one log line with a count instead of one line per record.
// A burst begins with its first drop and is due to be written once no drop
// came for `Quiet`, or once it has run for `Span` (a flood that never
// pauses is written once per `Span`, and a new burst begins). The owner
// asks at its own pace (each received frame) and writes what `takeDue`
// hands over; `takeAll` ends a burst at once (tear-down).
//
// No lock of its own: the owner guards it.
class DropBurst {
public:
    typedef std::chrono::steady_clock Clock;
    static constexpr Clock::duration Quiet = std::chrono::seconds(1);
    static constexpr Clock::duration Span = std::chrono::seconds(60);

    // One record dropped at `now`.
    void add(Clock::time_point now);
    // True while a burst holds drops not yet handed over.
    bool pending() const { return count_ != 0; }
    // The drops of the running burst when it is due at `now` (the burst
    // ends), else 0.
    std::size_t takeDue(Clock::time_point now);
    // The drops of the running burst, which ends; 0 when none.
    std::size_t takeAll();

private:
    std::size_t count_ = 0;
    Clock::time_point first_;
    Clock::time_point last_;
};

}  // namespace access
}  // namespace zadode
