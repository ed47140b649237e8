#pragma once
#include "zadode/connector/Connector.h"

#include <Poco/Exception.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zadode {
namespace connector {

class CallbackThread;
class ScopedQueueConnectorRxQueue;

namespace detail {
struct RxQueueState;
}

// A connector with a send path, an optional transmit thread and private
// receive queues. Derived ports implement txImpl (one transmission) and feed
// received packets to deliverReceived from their receive thread.
class QueueConnector : public Connector {
 public:
  // Capacity of the transmit queue and of each private receive queue.
  static constexpr std::size_t QueueCapacity = 255;

  explicit QueueConnector(bool signalsOn = true);
  ~QueueConnector() override;

  // Transmits the packet on the caller's thread, or, while the transmit
  // thread runs, queues it and returns. Safe from any thread. A full
  // transmit queue is refused with AccessPortException "Transmit queue full".
  virtual void send(std::shared_ptr<AbstractPacket> packet);
  // What became of a packet given to sendAndAwaitTransmission.
  enum class Transmission {
    Ended,      // transmitted (its failures stay on the transmitting thread)
    Withdrawn,  // still queued when the transmit thread stopped: never sent
    GivenUp     // still queued when the sender gave up: never sent
  };
  // As send, for a sender that waits for its packet to have gone on the
  // line: without the transmit thread the caller transmits it (failures
  // reach it as from send): Ended. While the transmit thread runs, the
  // packet is queued and the call waits until the thread's transmission of
  // it has ended, or until the thread is stopped with the packet still
  // queued. `giveUp` (may be empty) is asked every GiveUpCheckInterval
  // milliseconds while the packet is queued; once it says so, the packet is
  // taken off the queue. A packet the thread has already taken is waited for
  // to the end of its transmission. A sender that has given up before the
  // call (transmit thread running) queues nothing: GivenUp.
  Transmission sendAndAwaitTransmission(std::shared_ptr<AbstractPacket> packet,
                                        const std::function<bool()>& giveUp = {});
  static constexpr unsigned int GiveUpCheckInterval = 50;

  // Starts the "Tx" thread (or changes the pause of the running one from its
  // next cycle). Each cycle waits the pause (a negative pause counts as 0),
  // then up to 1000 ms for the head of the queue, and transmits it.
  void startTxThread(long pauseMilliseconds);
  // Stops and joins the transmit thread; queued packets stay queued, except
  // those whose sender waits in sendAndAwaitTransmission (it gives up). On
  // the transmit thread itself it only marks the stop.
  void stopTxThread();
  bool isTxThreadRunning() const;
  std::size_t getTxQueueSize() const;

 protected:
  // One transmission, as the caller's thread does it without the transmit
  // thread: FT1.2, Tx signal, confirmation wait.
  virtual void txImpl(std::shared_ptr<AbstractPacket> packet) = 0;

  // Called by the receive thread: every open private queue gets the packet,
  // in the order the queues were opened, then (signals on) the signal thread.
  // So a waiter that opened its queue before a send finds the confirmation
  // there as soon as the port's own wait, opened later, has seen it.
  void deliverReceived(const std::shared_ptr<AbstractPacket>& packet);

  // Flow control of the receive path, asked by the receive thread before it
  // acknowledges a frame: true when the frame may be taken, after waiting up
  // to ReceiveRoomWait for the signal thread to make room (see
  // Connector::NotificationCapacity; the bound is higher while a private
  // queue is open, higher still while a confirmation is awaited, and
  // highest while a queue opened on the signal thread is open). False: leave
  // the frame unacknowledged, the transceiver sends it again; a queue opened
  // on the signal thread learns of it (receiveHeldBack).
  bool mayReceive();
  // Well below the transceiver's wait for an acknowledgement (300 ms), so a
  // frame taken after this wait is not repeated.
  static constexpr unsigned int ReceiveRoomWait = 50;

  // Stops the transmit thread for good; the most derived destructor calls it
  // before its own parts go, since the thread calls txImpl.
  void shutdownTxThread();
  // Called when send refuses a packet (transmit queue full).
  virtual void sendRefused(const Poco::Exception& reason);

 private:
  friend class ScopedQueueConnectorRxQueue;
  void attachRxQueue(const std::shared_ptr<detail::RxQueueState>& queue);
  void detachRxQueue(const std::shared_ptr<detail::RxQueueState>& queue);
  void txThreadBody(CallbackThread& self);
  // Queues the packet while the transmit thread runs (false: it does not;
  // "Transmit queue full" is thrown when the queue is full). A `followed`
  // mark is kept with the packet for its sender.
  struct Followed;
  bool enqueue(std::shared_ptr<AbstractPacket>& packet, const std::shared_ptr<Followed>& followed);
  // Takes the queued packets whose sender waits off the queue; with
  // m_txMutex held.
  void withdrawFollowed();
  // Takes the packet `followed` marks off the queue (false: it is no longer
  // queued); with m_txMutex held.
  bool withdraw(const std::shared_ptr<Followed>& followed);

  mutable std::mutex m_txMutex;  // running mark, pause, queue
  std::condition_variable m_txCv;
  bool m_txRunning;
  bool m_txShutDown;
  long m_txPause;
  struct Queued {
    std::shared_ptr<AbstractPacket> packet;
    std::shared_ptr<Followed> followed;  // empty: nobody waits for it
  };
  std::deque<Queued> m_txQueue;
  std::condition_variable m_followedCv;  // a followed packet's transmission ended or was withdrawn
  std::unique_ptr<CallbackThread> m_txThread;

  std::mutex m_rxQueuesMutex;
  std::vector<std::shared_ptr<detail::RxQueueState>> m_rxQueues;
  std::atomic<std::size_t> m_openRxQueues;
  // Open queues whose awaited confirmation has not come (guarded by
  // m_rxQueuesMutex for writes).
  std::atomic<std::size_t> m_awaitedConfirmations;
  // Open queues opened on the signal thread (guarded by m_rxQueuesMutex for
  // writes).
  std::atomic<std::size_t> m_signalThreadQueues;
};

}  // namespace connector
}  // namespace zadode
