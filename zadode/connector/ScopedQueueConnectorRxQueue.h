#pragma once
#include "zadode/connector/AbstractPacket.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace zadode {
namespace connector {

class QueueConnector;

namespace detail {
struct RxQueueState;
}

// A private receive queue on a connector, open for the guard's scope. From
// construction on it gets every received packet that passes the port's
// filter (fed by the receive thread, never by the signal thread). It holds at
// most 255 packets. Beyond that a new packet is dropped, unless `wanted`
// says the waiter waits for it (its confirmation, its answer): then the
// oldest packet it does not want makes room, so the waiter's own packet is
// never the one lost. The drops of one overflow are logged once, with their
// count, at error priority, when the queue has drained to half or closes.
// Opened on the port's signal thread, it raises the receive path's bound
// while it is open (Connector::NotificationSignalThreadCapacity).
class ScopedQueueConnectorRxQueue {
 public:
  using Wanted = std::function<bool(const AbstractPacket&)>;
  // What the waiter waits for. Confirmation: the L_Data.con of a frame that
  // goes on the line now (`wanted` picks it). The transceiver hands it over
  // behind the received frames it holds, so until it has come the receive
  // thread takes frames beyond the signal slots' bound (see
  // Connector::NotificationConfirmationCapacity).
  enum class Awaits { Packets, Confirmation };

  explicit ScopedQueueConnectorRxQueue(QueueConnector& connector, Wanted wanted = Wanted(),
                                       Awaits awaits = Awaits::Packets);
  ~ScopedQueueConnectorRxQueue();

  ScopedQueueConnectorRxQueue(const ScopedQueueConnectorRxQueue&) = delete;
  ScopedQueueConnectorRxQueue& operator=(const ScopedQueueConnectorRxQueue&) = delete;

  // The next packet, waiting up to `milliseconds`; empty when none came.
  std::shared_ptr<AbstractPacket> waitForPacket(unsigned int milliseconds);
  // The next packet if one is waiting; else empty.
  std::shared_ptr<AbstractPacket> tryGetPacket();
  std::size_t size() const;
  void clear();
  // For a queue opened on the port's signal thread (a slot that waits for
  // answers): true once the receive thread has left a frame unacknowledged
  // while the queue was open. The signal slots cannot make room until this
  // waiter returns, so frames (answers among them) stay on the line from
  // then on (Connector::NotificationSignalThreadCapacity). Always false on
  // any other thread.
  bool receiveHeldBack() const;

 private:
  QueueConnector& m_connector;
  std::shared_ptr<detail::RxQueueState> m_state;
};

}  // namespace connector
}  // namespace zadode
