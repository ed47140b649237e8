#pragma once
// Internal: the state of one private receive queue, shared between its
// ScopedQueueConnectorRxQueue and the connector's receive path.
#include "zadode/connector/AbstractPacket.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace zadode {
namespace connector {
namespace detail {

struct RxQueueState {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::shared_ptr<AbstractPacket>> packets;
  bool overflowWarned = false;

  // Appends unless full; returns false when the packet was dropped.
  bool push(const std::shared_ptr<AbstractPacket>& packet, std::size_t capacity, bool& firstDrop);
};

}  // namespace detail
}  // namespace connector
}  // namespace zadode
