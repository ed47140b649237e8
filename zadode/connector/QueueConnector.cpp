#include "zadode/connector/QueueConnector.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/connector/CallbackThread.h"
#include "zadode/connector/KitLog.h"
#include "zadode/connector/RxQueueState.h"

#include <Poco/Format.h>

#include <algorithm>
#include <chrono>

namespace zadode {
namespace connector {

namespace {
const char* const kLogger = "zadode.connector.QueueConnector";
const char* const kTxThreadName = "Tx";
// How long one cycle of the transmit thread waits for a queued packet.
const std::chrono::milliseconds kTxPoll(1000);
}  // namespace

QueueConnector::QueueConnector(bool signalsOn)
    : Connector(signalsOn),
      m_txRunning(false),
      m_txShutDown(false),
      m_txPause(0),
      m_openRxQueues(0),
      m_awaitedConfirmations(0),
      m_signalThreadQueues(0) {}

QueueConnector::~QueueConnector() { shutdownTxThread(); }

// What became of a queued packet whose sender waits for it; guarded by
// m_txMutex.
struct QueueConnector::Followed {
  bool ended = false;      // its transmission has ended
  bool withdrawn = false;  // taken off the queue unsent
};

bool QueueConnector::enqueue(std::shared_ptr<AbstractPacket>& packet, const std::shared_ptr<Followed>& followed) {
  {
    // The same mutex guards the running mark and the queue, so a send that
    // races stopTxThread either queues before the stop (and stays queued) or
    // transmits itself: no packet is lost.
    std::lock_guard<std::mutex> lock(m_txMutex);
    if (!m_txRunning) return false;
    if (m_txQueue.size() < QueueCapacity) {
      m_txQueue.push_back(Queued{std::move(packet), followed});
      m_txCv.notify_all();
      return true;
    }
  }
  access::AccessPortException refused("Transmit queue full");
  sendRefused(refused);
  throw refused;
}

void QueueConnector::send(std::shared_ptr<AbstractPacket> packet) {
  if (!packet) throw access::AccessPortException("Packet is empty");
  if (!enqueue(packet, nullptr)) txImpl(std::move(packet));
}

QueueConnector::Transmission QueueConnector::sendAndAwaitTransmission(std::shared_ptr<AbstractPacket> packet,
                                                                     const std::function<bool()>& giveUp) {
  if (!packet) throw access::AccessPortException("Packet is empty");
  // A sender that has given up already queues nothing, so the thread cannot
  // take the packet before the first check below.
  if (giveUp && isTxThreadRunning() && giveUp()) return Transmission::GivenUp;
  const auto followed = std::make_shared<Followed>();
  if (!enqueue(packet, followed)) {
    txImpl(std::move(packet));
    return Transmission::Ended;
  }
  const auto done = [&] { return followed->ended || followed->withdrawn; };
  std::unique_lock<std::mutex> lock(m_txMutex);
  bool asking = static_cast<bool>(giveUp);
  while (asking && !m_followedCv.wait_for(lock, std::chrono::milliseconds(GiveUpCheckInterval), done)) {
    // Asked without the lock: the predicate takes its owner's locks.
    lock.unlock();
    const bool stop = giveUp();
    lock.lock();
    if (!stop) continue;
    if (withdraw(followed)) return Transmission::GivenUp;
    // The transmit thread has it: its transmission is the exchange under way.
    asking = false;
  }
  m_followedCv.wait(lock, done);
  return followed->ended ? Transmission::Ended : Transmission::Withdrawn;
}

bool QueueConnector::withdraw(const std::shared_ptr<Followed>& followed) {
  const auto it = std::find_if(m_txQueue.begin(), m_txQueue.end(),
                               [&](const Queued& queued) { return queued.followed == followed; });
  if (it == m_txQueue.end()) return false;
  m_txQueue.erase(it);
  followed->withdrawn = true;
  return true;
}

void QueueConnector::withdrawFollowed() {
  const auto before = m_txQueue.size();
  for (auto it = m_txQueue.begin(); it != m_txQueue.end();) {
    if (it->followed) {
      it->followed->withdrawn = true;
      it = m_txQueue.erase(it);
    } else {
      ++it;
    }
  }
  if (m_txQueue.size() != before) m_followedCv.notify_all();
}

void QueueConnector::sendRefused(const Poco::Exception&) {}

void QueueConnector::startTxThread(long pauseMilliseconds) {
  std::unique_ptr<CallbackThread> stopping;
  {
    std::lock_guard<std::mutex> lock(m_txMutex);
    if (m_txShutDown) return;
    m_txPause = std::max(0L, pauseMilliseconds);
    m_txRunning = true;
    if (m_txThread && !m_txThread->stopRequested()) return;  // the running thread takes the new pause
    stopping = std::move(m_txThread);
  }
  // A thread that was asked to stop from its own cycle ends first (the
  // handle's destructor joins it, or detaches it on that very thread).
  stopping.reset();
  std::lock_guard<std::mutex> lock(m_txMutex);
  if (m_txThread || !m_txRunning || m_txShutDown) return;
  m_txThread.reset(new CallbackThread(kTxThreadName, [this](CallbackThread& self) { txThreadBody(self); }));
  m_txThread->start();
}

void QueueConnector::stopTxThread() {
  std::unique_ptr<CallbackThread> thread;
  std::size_t left = 0;
  {
    std::lock_guard<std::mutex> lock(m_txMutex);
    m_txRunning = false;
    // A sender that waits for its packet gives up now: a later start must
    // not send what it has already reported as not sent.
    withdrawFollowed();
    if (!m_txThread) return;
    m_txThread->requestStop();
    m_txCv.notify_all();
    if (m_txThread->isCurrent()) return;  // ends after the current cycle
    thread = std::move(m_txThread);
    left = m_txQueue.size();
  }
  thread->join();
  if (left > 0) {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   Poco::format("Transmit thread stopped with %z packets queued", left));
  }
}

bool QueueConnector::isTxThreadRunning() const {
  std::lock_guard<std::mutex> lock(m_txMutex);
  return m_txRunning;
}

std::size_t QueueConnector::getTxQueueSize() const {
  std::lock_guard<std::mutex> lock(m_txMutex);
  return m_txQueue.size();
}

void QueueConnector::shutdownTxThread() {
  {
    std::lock_guard<std::mutex> lock(m_txMutex);
    m_txShutDown = true;
  }
  stopTxThread();
}

void QueueConnector::txThreadBody(CallbackThread& self) {
  while (true) {
    long pause;
    {
      std::lock_guard<std::mutex> lock(m_txMutex);
      pause = m_txPause;
    }
    if (self.waitForStop(pause)) return;
    Queued taken;
    {
      std::unique_lock<std::mutex> lock(m_txMutex);
      m_txCv.wait_for(lock, kTxPoll, [&] { return !m_txQueue.empty() || self.stopRequested(); });
      if (self.stopRequested()) return;
      if (m_txQueue.empty()) continue;
      taken = std::move(m_txQueue.front());
      m_txQueue.pop_front();
    }
    // Its sender learns of the end whatever ends the transmission.
    struct EndReport {
      QueueConnector& port;
      std::shared_ptr<Followed> followed;
      ~EndReport() {
        if (!followed) return;
        {
          std::lock_guard<std::mutex> lock(port.m_txMutex);
          followed->ended = true;
        }
        port.m_followedCv.notify_all();
      }
    } endReport{*this, taken.followed};
    const std::shared_ptr<AbstractPacket> packet = std::move(taken.packet);
    try {
      txImpl(packet);
    } catch (const Poco::Exception& e) {
      ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, Poco::format("txImpl (thread) failed: %s", e.displayText()));
    } catch (const std::exception& e) {
      ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                     Poco::format("txImpl (thread) failed: %s", std::string(e.what())));
    } catch (...) {
      ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, "txImpl (thread) failed: unknown exception");
    }
  }
}

namespace {
// At error priority, so the default log level writes it.
void logDropped(std::size_t dropped) {
  if (dropped == 0) return;
  ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                 Poco::format("Private receive queue full: %z received packets dropped", dropped));
}
}  // namespace

void QueueConnector::deliverReceived(const std::shared_ptr<AbstractPacket>& packet) {
  if (!packet) return;
  packet->setDirection(AbstractPacket::Received);
  std::size_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(m_rxQueuesMutex);
    for (const auto& q : m_rxQueues) {
      dropped += q->push(packet, QueueCapacity);
      if (q->confirmationAwaited && q->wanted(*packet)) {
        q->confirmationAwaited = false;
        --m_awaitedConfirmations;
      }
    }
  }
  logDropped(dropped);
  postPacket(packet, AbstractPacket::Received);
}

bool QueueConnector::mayReceive() {
  std::size_t bound = NotificationCapacity;
  const bool room = awaitReceiveRoom(
      [this, &bound] {
        bound = m_signalThreadQueues.load() > 0     ? NotificationSignalThreadCapacity
                : m_awaitedConfirmations.load() > 0 ? NotificationConfirmationCapacity
                : m_openRxQueues.load() > 0         ? NotificationWaiterCapacity
                                                    : NotificationCapacity;
        return bound;
      },
      ReceiveRoomWait);
  if (!room && bound == NotificationSignalThreadCapacity) {
    // The FIFO is at its highest bound and only the signal thread, which
    // waits in its own queue, can make room: tell that waiter.
    std::lock_guard<std::mutex> lock(m_rxQueuesMutex);
    for (const auto& q : m_rxQueues) {
      if (q->onSignalThread) q->markHeldBack();
    }
  }
  return room;
}

void QueueConnector::attachRxQueue(const std::shared_ptr<detail::RxQueueState>& queue) {
  {
    std::lock_guard<std::mutex> lock(m_rxQueuesMutex);
    m_rxQueues.push_back(queue);
    ++m_openRxQueues;
    if (queue->confirmationAwaited) ++m_awaitedConfirmations;
    if (queue->onSignalThread) ++m_signalThreadQueues;
  }
  // A frame the receive thread is about to leave unacknowledged may now be
  // taken (the bound rose).
  receiveBoundRaised();
}

void QueueConnector::detachRxQueue(const std::shared_ptr<detail::RxQueueState>& queue) {
  {
    std::lock_guard<std::mutex> lock(m_rxQueuesMutex);
    const auto before = m_rxQueues.size();
    m_rxQueues.erase(std::remove(m_rxQueues.begin(), m_rxQueues.end(), queue), m_rxQueues.end());
    m_openRxQueues -= before - m_rxQueues.size();
    if (before != m_rxQueues.size()) {
      if (queue->confirmationAwaited) {
        queue->confirmationAwaited = false;
        --m_awaitedConfirmations;
      }
      if (queue->onSignalThread) --m_signalThreadQueues;
    }
  }
  logDropped(queue->takeDropped());
}

}  // namespace connector
}  // namespace zadode
