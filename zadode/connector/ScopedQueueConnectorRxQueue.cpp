/*
 * Gives a waiter its own queue of received packets, held in a state object that the connector
 * shares. The connector's receive path pushes at the back while the waiter takes from the front,
 * both under the state's mutex. The constructor fills in the state before attaching it, and the
 * destructor detaches it, which also reports drops not yet logged.
 */
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"

#include "zadode/connector/QueueConnector.h"
#include "zadode/connector/RxQueueState.h"

#include <chrono>

namespace zadode {
namespace connector {

namespace detail {
std::size_t RxQueueState::push(const std::shared_ptr<AbstractPacket>& packet, std::size_t capacity) {
  std::size_t ended = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (packets.size() < capacity) {
      // With capacity 255 the half is 127: a push that finds 127 packets or fewer returns the
      // burst's count and resets it, while one that finds 128 to 254 just appends.
      if (packets.size() <= capacity / 2) {
        ended = dropped;
        dropped = 0;
      }
    } else {
      // Counts one loss per push into a full queue, be it the new packet or the one evicted for
      // it.
      ++dropped;
      // The predicate runs with this mutex held, so it must not call back into this queue.
      if (!wanted || !wanted(*packet)) return 0;
      // The waiter's own packet stays: the oldest packet it does not want
      // (or, with none such, the oldest of all) makes room for it.
      auto victim = packets.begin();
      for (auto it = packets.begin(); it != packets.end(); ++it) {
        if (!wanted(**it)) {
          victim = it;
          break;
        }
      }
      packets.erase(victim);
    }
    packets.push_back(packet);
  }
  cv.notify_one();
  return ended;
}

void RxQueueState::markHeldBack() {
  std::lock_guard<std::mutex> lock(mutex);
  heldBack = true;
}

std::size_t RxQueueState::takeDropped() {
  std::lock_guard<std::mutex> lock(mutex);
  const std::size_t n = dropped;
  dropped = 0;
  return n;
}
}  // namespace detail

ScopedQueueConnectorRxQueue::ScopedQueueConnectorRxQueue(QueueConnector& connector, Wanted wanted, Awaits awaits)
    : m_connector(connector), m_state(std::make_shared<detail::RxQueueState>()) {
  m_state->wanted = std::move(wanted);
  // Without a predicate no packet could be recognised as the confirmation, and deliverReceived
  // calls `wanted` unchecked when this flag is set.
  m_state->confirmationAwaited = awaits == Awaits::Confirmation && m_state->wanted;
  m_state->onSignalThread = m_connector.isSignalThread();
  m_connector.attachRxQueue(m_state);
}

ScopedQueueConnectorRxQueue::~ScopedQueueConnectorRxQueue() {
  try {
    m_connector.detachRxQueue(m_state);
  } catch (...) {
  }
}

std::shared_ptr<AbstractPacket> ScopedQueueConnectorRxQueue::waitForPacket(unsigned int milliseconds) {
  std::unique_lock<std::mutex> lock(m_state->mutex);
  if (m_state->packets.empty() && milliseconds > 0) {
    // The condition is rechecked on each wake-up, so a spurious one does not end the wait early.
    m_state->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !m_state->packets.empty(); });
  }
  if (m_state->packets.empty()) return nullptr;
  std::shared_ptr<AbstractPacket> packet = std::move(m_state->packets.front());
  m_state->packets.pop_front();
  return packet;
}

std::shared_ptr<AbstractPacket> ScopedQueueConnectorRxQueue::tryGetPacket() { return waitForPacket(0); }

std::size_t ScopedQueueConnectorRxQueue::size() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->packets.size();
}

bool ScopedQueueConnectorRxQueue::receiveHeldBack() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->heldBack;
}

void ScopedQueueConnectorRxQueue::clear() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Leaves the drop count alone, so a running burst is still reported by a later push or on
  // closing.
  m_state->packets.clear();
}

}  // namespace connector
}  // namespace zadode
