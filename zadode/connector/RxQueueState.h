#pragma once
// Internal: the state of one private receive queue, shared between its
// ScopedQueueConnectorRxQueue and the connector's receive path.
#include "zadode/connector/AbstractPacket.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace zadode {
namespace connector {
namespace detail {

struct RxQueueState {
  using Wanted = std::function<bool(const AbstractPacket&)>;

  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::shared_ptr<AbstractPacket>> packets;
  // What the waiter waits for; a full queue drops other packets first.
  Wanted wanted;
  // Packets dropped in the running overflow burst. A burst ends when the
  // queue has drained to half its capacity (a waiter that takes a packet now
  // and then inside a flood leaves one burst, not one per packet taken).
  std::size_t dropped = 0;
  // The waiter waits for the confirmation of a frame it has put on the line
  // (see ScopedQueueConnectorRxQueue::Awaits), and it has not come yet.
  bool confirmationAwaited = false;
  // Opened on the connector's signal thread (set before it is attached).
  bool onSignalThread = false;
  // On the signal thread: the receive thread has left a frame unacknowledged
  // while the queue was open, for want of room that only this waiter's
  // return can make (guarded by `mutex`).
  bool heldBack = false;

  // Appends the packet. A full queue makes room for a wanted packet by
  // dropping its oldest unwanted one, and drops any other new packet. Returns
  // the drops of an overflow burst that this packet ended, else 0.
  std::size_t push(const std::shared_ptr<AbstractPacket>& packet, std::size_t capacity);
  // The drops of the running overflow burst, which ends here; 0 when none.
  std::size_t takeDropped();
  // Sets heldBack; the waiter looks at it between its waits.
  void markHeldBack();
};

}  // namespace detail
}  // namespace connector
}  // namespace zadode
