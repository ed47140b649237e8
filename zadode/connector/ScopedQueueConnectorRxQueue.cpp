#include "zadode/connector/ScopedQueueConnectorRxQueue.h"

#include "zadode/connector/QueueConnector.h"
#include "zadode/connector/RxQueueState.h"

#include <chrono>

namespace zadode {
namespace connector {

namespace detail {
bool RxQueueState::push(const std::shared_ptr<AbstractPacket>& packet, std::size_t capacity, bool& firstDrop) {
  firstDrop = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (packets.size() >= capacity) {
      firstDrop = !overflowWarned;
      overflowWarned = true;
      return false;
    }
    packets.push_back(packet);
  }
  cv.notify_one();
  return true;
}
}  // namespace detail

ScopedQueueConnectorRxQueue::ScopedQueueConnectorRxQueue(QueueConnector& connector)
    : m_connector(connector), m_state(std::make_shared<detail::RxQueueState>()) {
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
    m_state->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !m_state->packets.empty(); });
  }
  if (m_state->packets.empty()) return nullptr;
  std::shared_ptr<AbstractPacket> packet = std::move(m_state->packets.front());
  m_state->packets.pop_front();
  m_state->overflowWarned = false;
  return packet;
}

std::shared_ptr<AbstractPacket> ScopedQueueConnectorRxQueue::tryGetPacket() { return waitForPacket(0); }

std::size_t ScopedQueueConnectorRxQueue::size() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->packets.size();
}

void ScopedQueueConnectorRxQueue::clear() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->packets.clear();
  m_state->overflowWarned = false;
}

}  // namespace connector
}  // namespace zadode
