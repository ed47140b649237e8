#pragma once
// The kit's packet connector: the base of every port.
//
// Ownership and threads (the rule for the whole kit):
// - A port (FT12_SerialPort <- KnxPort <- AccessPort <- QueueConnector <-
//   Connector) is held by std::shared_ptr by every adapter and service port
//   that uses it. The port owns, downward: its serial line, its receive
//   thread, its transmit thread and queue, its private receive queues'
//   registry and its signal delivery (the signals, the notification FIFO and
//   the "Notification" thread). Nothing in the kit refers back upward to an
//   owner; guards (ScopedConnectorSignals, ScopedQueueConnectorRxQueue) refer
//   to the port by reference and must not outlive it.
// - The receive thread reads the line and feeds every private waiter
//   (private receive queues, hence L_Data.con waits and local device
//   management confirmations) and, while signals are on, the notification
//   FIFO. It never runs a signal slot. When the slots fall behind it slows
//   the line instead of dropping (NotificationCapacity).
// - The "Notification" thread only emits signals: every slot of the Rx, Tx,
//   combined and event signals runs there, in FIFO order. A slot may send
//   and wait for a confirmation, because confirmations never depend on it.
// - The "Tx" thread (between startTxThread and stopTxThread) transmits one
//   queued packet per cycle; otherwise send transmits on the caller's thread.
// - The serial port's short "CommMode" thread writes the communication mode
//   again after the transceiver reset itself (the receive thread cannot wait
//   for the confirmation it has to deliver).
// - No kit lock is held while a slot runs. Stopping a thread from that very
//   thread never joins it: it is marked to stop and ends after its current
//   step. A slot that throws is logged; it ends that one emission (the
//   signal's later slots miss that notification) and delivery goes on.
// - The port may be destroyed from inside a slot (its last holder let go
//   there): the signal thread then finishes the running slot and ends.
#include "zadode/connector/AbstractPacket.h"

#include <Poco/Semaphore.h>
#include <boost/signals2.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace zadode {
namespace connector {

namespace detail {
struct SignalHub;
struct SignalWorker;
}  // namespace detail

class Connector {
 public:
  using PacketSignal = boost::signals2::signal<void(std::shared_ptr<AbstractPacket>)>;
  using EventSignal = boost::signals2::signal<void(unsigned long)>;

  // Port events.
  enum Event : unsigned long { EventError = 0, EventOpening = 1, EventOpened = 2, EventClosing = 3, EventClosed = 4 };

  // Received packets waiting for the signal thread, at most. When the FIFO
  // holds this many the receive thread waits for room before it acknowledges
  // the next frame, and leaves the frame unacknowledged when none comes soon
  // (the transceiver repeats it): the FIFO never drops a packet. Transmitted
  // packets and port events are always queued.
  static constexpr std::size_t NotificationCapacity = 1024;
  // The bound while a private receive queue is open: a request waits for a
  // confirmation or answer that the transceiver may hold behind indications,
  // so the receive thread takes frames beyond NotificationCapacity up to this
  // many, and a slot that blocks delays such a request only once this is
  // reached (it then fails with its own time-out).
  static constexpr std::size_t NotificationWaiterCapacity = 4096;
  // The bound while the L_Data.con of a frame on the line has not come yet.
  // The transceiver hands its confirmation over behind the received frames
  // it holds, so a frame left unacknowledged for want of room would hold the
  // confirmation back (it comes only after the transceiver's tries for that
  // frame) and the sender, who may hold what the slots wait for, would fail
  // with its time-out although the frame was confirmed. Beyond this many
  // (a slot that blocks for good) the request fails as before.
  static constexpr std::size_t NotificationConfirmationCapacity = 2 * NotificationWaiterCapacity;
  // The bound while a private receive queue opened on the signal thread is
  // open (a slot that collects answers or waits for one): the only thread
  // that makes room in the FIFO waits in that queue, so nothing leaves the
  // FIFO until it returns, and the receive thread takes frames up to this
  // many so that the answers reach the waiter. At this many it leaves frames
  // unacknowledged and tells the waiter (ScopedQueueConnectorRxQueue::
  // receiveHeldBack): what it waits for can no longer arrive. A cap, since
  // every frame taken here stays in memory until the slot returns.
  static constexpr std::size_t NotificationSignalThreadCapacity = 2 * NotificationConfirmationCapacity;
  // A receive thread that found the FIFO full is woken once this many
  // entries are free again, or after RoomBatchWait with whatever room there
  // is: a slow slot then costs it one wake-up per batch, not one per packet.
  static constexpr std::size_t RoomBatch = 64;
  static constexpr unsigned int RoomBatchWait = 10;  // milliseconds

  // With `signalsOn`, signal delivery is on and the signal thread starts.
  explicit Connector(bool signalsOn = true);
  virtual ~Connector();

  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;

  // Received packets (direction 0).
  PacketSignal& getPacketSignalRx();
  // Transmitted packets (direction 1).
  PacketSignal& getPacketSignalTx();
  // Both directions, emitted after the direction's own signal.
  PacketSignal& getPacketSignal();
  // Port events (0 error, 1 opening, 2 opened, 3 closing, 4 closed).
  EventSignal& getEventSignal();

  // Java's signal switch. Off: stop queuing at once, let the signal thread
  // finish its current pass, join it and discard what is left; from the
  // signal thread itself it does not join (the thread ends after its current
  // slot). On: queue again and start the thread. While signal guards are
  // active the call only records the requested state (see
  // ScopedConnectorSignals).
  void enableSignals(bool on);
  // True while signals are delivered (Java's state or an active guard).
  bool areSignalsEnabled() const;
  // True when called on this connector's signal thread.
  bool isSignalThread() const;

  // The connector's send semaphore (count 1); waitSem waits without limit.
  void waitSem();
  void setSem();

 protected:
  // Queue a packet for the signal thread (dropped while signals are off).
  // Without `wake` the signal thread is not woken for it: a sender that is
  // about to wait for its confirmation lets the confirmation's notification
  // wake the thread once for both, and calls wakeSignalThread when it is done.
  void postPacket(const std::shared_ptr<AbstractPacket>& packet, int direction, bool wake = true);
  // Wakes the signal thread when notifications wait for it.
  void wakeSignalThread();
  // Queue a port event for the signal thread (dropped while signals are off).
  void postEvent(unsigned long event);
  // For the receive thread, before it acknowledges a frame: true when a
  // received packet may be queued now (signals off, or fewer than `bound()`
  // received packets queued), waiting up to `milliseconds` for the signal
  // thread to make room or for the bound to rise (receiveBoundRaised).
  bool awaitReceiveRoom(const std::function<std::size_t()>& bound, unsigned int milliseconds);
  // Lets a receive thread that waits for room look at its bound again.
  void receiveBoundRaised();
  // Ends signal delivery for good: called by the most derived destructor
  // before its parts go, and by ~Connector.
  void shutdownSignals();

 private:
  friend class ScopedConnectorSignals;
  void acquireSignalGuard();
  void releaseSignalGuard();
  // Applies (requested || guards > 0) with the switch lock held; may release
  // the lock to join a stopped signal thread.
  void applySignalState(std::unique_lock<std::mutex>& lock);

  std::shared_ptr<detail::SignalHub> m_hub;
  mutable std::mutex m_switchMutex;
  bool m_requested;        // Java's requested state
  unsigned int m_guards;   // active signal guards
  bool m_savedRequested;   // Java's state when the first guard of a group began
  bool m_shutDown;
  std::shared_ptr<detail::SignalWorker> m_worker;
  Poco::Semaphore m_sem;
};

}  // namespace connector
}  // namespace zadode
