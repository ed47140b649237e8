#pragma once
#include "zadode/connector/AbstractPacket.h"

#include <cstddef>
#include <memory>

namespace zadode {
namespace connector {

class QueueConnector;

namespace detail {
struct RxQueueState;
}

// A private receive queue on a connector, open for the guard's scope. From
// construction on it gets every received packet that passes the port's
// filter (fed by the receive thread, never by the signal thread); beyond 255
// waiting packets new ones are dropped with a warning in the log.
class ScopedQueueConnectorRxQueue {
 public:
  explicit ScopedQueueConnectorRxQueue(QueueConnector& connector);
  ~ScopedQueueConnectorRxQueue();

  ScopedQueueConnectorRxQueue(const ScopedQueueConnectorRxQueue&) = delete;
  ScopedQueueConnectorRxQueue& operator=(const ScopedQueueConnectorRxQueue&) = delete;

  // The next packet, waiting up to `milliseconds`; empty when none came.
  std::shared_ptr<AbstractPacket> waitForPacket(unsigned int milliseconds);
  // The next packet if one is waiting; else empty.
  std::shared_ptr<AbstractPacket> tryGetPacket();
  std::size_t size() const;
  void clear();

 private:
  QueueConnector& m_connector;
  std::shared_ptr<detail::RxQueueState> m_state;
};

}  // namespace connector
}  // namespace zadode
