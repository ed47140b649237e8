/*
 * Keeps a drop count with the times of the first and latest drop, which decide when the burst is
 * handed over.
 */
#include "access/DropBurst.h"

namespace zadode {
namespace access {

constexpr DropBurst::Clock::duration DropBurst::Quiet;
constexpr DropBurst::Clock::duration DropBurst::Span;

void DropBurst::add(Clock::time_point now) {
    if (count_ == 0) first_ = now;
    last_ = now;
    ++count_;
}

std::size_t DropBurst::takeDue(Clock::time_point now) {
    if (count_ == 0) return 0;
    // Drops 0.5 s apart never leave a quiet second, so they fall due 60 s after the first.
    if (now - last_ < Quiet && now - first_ < Span) return 0;
    return takeAll();
}

std::size_t DropBurst::takeAll() {
    const std::size_t n = count_;
    count_ = 0;
    return n;
}

}  // namespace access
}  // namespace zadode
