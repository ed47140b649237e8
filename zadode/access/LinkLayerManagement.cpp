/*
 * Sends a telegram and judges the send by the L_Data.con that answers it. Both public send forms
 * end in sendConfirmed, which opens a private queue on the port, sends, and then looks in that
 * queue for the matching confirmation: without waiting when the time is 0, else through waitFor
 * with a deadline. The cemi_peek functions decide on the raw octets what is a request, what
 * confirms it and what is negative. Failures leave as exceptions: a time-out for a confirmation
 * that is awaited and missing, AccessPortException for an empty packet or a negative confirmation.
 */
#include "zadode/access/LinkLayerManagement.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/access/CemiPeek.h"
#include "zadode/knx/cemi/MessageCode.h"

#include <Poco/Exception.h>

#include <chrono>

namespace zadode {
namespace access {

namespace {
// A null request accepts the first L_Data.con of whatever telegram; otherwise only one that
// confirms the request ends the wait. Packets passed over are taken from the queue and lost to
// later readers of it.
std::shared_ptr<TelegramPacket> waitFor(connector::ScopedQueueConnectorRxQueue& queue, unsigned int milliseconds,
                                        const std::vector<unsigned char>* request) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole wait, so a stream of unrelated packets cannot prolong it: with
  // 300 ms and a foreign packet after 100 ms, the next turn waits for at most 200 ms.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The cast cuts towards zero: 0.4 ms before or after the deadline both give 0, so the queue
    // gets one more look with a wait of 0, and only a full millisecond past the deadline throws
    // here.
    if (left < 0) throw Poco::TimeoutException();
    std::shared_ptr<TelegramPacket> packet =
        TelegramPacket::convert(queue.waitForPacket(static_cast<unsigned int>(left)), false);
    if (!packet) {
      if (Clock::now() >= deadline) throw Poco::TimeoutException();
      continue;  // a non-telegram packet
    }
    const std::vector<unsigned char> bytes = packet->getBuffer();
    if (bytes.empty() || bytes[0] != knx::cemi::MessageCode::L_Data_Con) continue;
    if (request != nullptr && !cemi_peek::confirms(bytes, *request)) continue;
    return packet;
  }
}

// The confirmation of `request` among the packets waiting in the queue, or
// empty; takes the queue's packets without waiting.
std::shared_ptr<TelegramPacket> takeWaiting(connector::ScopedQueueConnectorRxQueue& queue,
                                            const std::vector<unsigned char>& request) {
  while (std::shared_ptr<connector::AbstractPacket> taken = queue.tryGetPacket()) {
    std::shared_ptr<TelegramPacket> packet = TelegramPacket::convert(taken, false);
    if (packet && cemi_peek::confirms(packet->getBuffer(), request)) return packet;
  }
  return nullptr;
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

connector::ScopedQueueConnectorRxQueue::Wanted LinkLayerManagement::confirmationOf(
    const std::vector<unsigned char>& request) {
  // The request is captured by copy, so the predicate stays valid after the caller's vector is
  // gone.
  return [request](const connector::AbstractPacket& packet) {
    const TelegramPacket* telegram = dynamic_cast<const TelegramPacket*>(&packet);
    return telegram != nullptr && cemi_peek::confirms(telegram->getBuffer(), request);
  };
}

void LinkLayerManagement::send_L_Data_Confirmed(connector::QueueConnector& port,
                                                const std::shared_ptr<TelegramPacket>& packet,
                                                unsigned int milliseconds) {
  sendConfirmed(port, packet, milliseconds, nullptr);
}

void LinkLayerManagement::send_L_Data_Confirmed(connector::QueueConnector& port,
                                                const std::shared_ptr<TelegramPacket>& packet,
                                                unsigned int milliseconds, const std::function<bool()>& giveUp) {
  sendConfirmed(port, packet, milliseconds, &giveUp);
}

void LinkLayerManagement::sendConfirmed(connector::QueueConnector& port, const std::shared_ptr<TelegramPacket>& packet,
                                        unsigned int milliseconds, const std::function<bool()>* giveUp) {
  if (!packet) throw AccessPortException("Packet is empty");
  const std::vector<unsigned char> bytes = packet->getBuffer();
  // Octets that are no L_Data.req leave here without a private queue, and giveUp is not asked for
  // them.
  if (!cemi_peek::isLDataRequest(bytes)) {
    port.send(packet);
    return;
  }
  // Opened before the send, and so before the port's own queue: the receive
  // path fills queues in the order they were opened, so by the time the
  // port's wait has seen the confirmation it is in this queue too.
  connector::ScopedQueueConnectorRxQueue confirmations(port, confirmationOf(bytes));
  if (giveUp == nullptr) {
    port.send(packet);
  } else if (port.sendAndAwaitTransmission(packet, *giveUp) != connector::QueueConnector::Transmission::Ended) {
    // Taken back from the transmit queue: never sent, so never confirmed.
    throw Poco::TimeoutException();
  }
  // With 0 the result may be empty and then passes as success below; the waiting branch throws
  // instead of returning empty.
  const std::shared_ptr<TelegramPacket> confirmation =
      milliseconds == 0 ? takeWaiting(confirmations, bytes) : wait_L_Data_Con(confirmations, milliseconds, bytes);
  if (confirmation && isNegativeConfirmation(*confirmation)) throw AccessPortException("Negative L_Data.con");
}

}  // namespace access
}  // namespace zadode
