#include "zadode/access/LinkLayerManagement.h"

#include "zadode/access/CemiPeek.h"

#include <Poco/Exception.h>

#include <chrono>

namespace zadode {
namespace access {

namespace {
std::shared_ptr<TelegramPacket> waitFor(connector::ScopedQueueConnectorRxQueue& queue, unsigned int milliseconds,
                                        const std::vector<unsigned char>* request) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) throw Poco::TimeoutException();
    std::shared_ptr<TelegramPacket> packet =
        TelegramPacket::convert(queue.waitForPacket(static_cast<unsigned int>(left)), false);
    if (!packet) {
      if (Clock::now() >= deadline) throw Poco::TimeoutException();
      continue;  // a non-telegram packet
    }
    const std::vector<unsigned char> bytes = packet->getBuffer();
    if (bytes.empty() || bytes[0] != cemi_peek::LDataCon) continue;
    if (request != nullptr && !cemi_peek::confirms(bytes, *request)) continue;
    return packet;
  }
}
}  // namespace

std::shared_ptr<TelegramPacket> LinkLayerManagement::wait_L_Data_Con(connector::ScopedQueueConnectorRxQueue& queue,
                                                                     unsigned int milliseconds) {
  return waitFor(queue, milliseconds, nullptr);
}

std::shared_ptr<TelegramPacket> LinkLayerManagement::wait_L_Data_Con(connector::ScopedQueueConnectorRxQueue& queue,
                                                                     unsigned int milliseconds,
                                                                     const std::vector<unsigned char>& request) {
  return waitFor(queue, milliseconds, &request);
}

bool LinkLayerManagement::isNegativeConfirmation(const TelegramPacket& confirmation) {
  return cemi_peek::isNegativeConfirmation(confirmation.getBuffer());
}

}  // namespace access
}  // namespace zadode
