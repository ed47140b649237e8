#pragma once
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/QueueConnector.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"

#include <functional>
#include <memory>
#include <vector>

namespace zadode {
namespace access {

class LinkLayerManagement {
 public:
  // Takes packets from the queue up to the first L_Data.con (positive or
  // negative) and returns it; other packets are skipped. None within
  // `milliseconds` in all: Poco::TimeoutException (code 0).
  static std::shared_ptr<TelegramPacket> wait_L_Data_Con(connector::ScopedQueueConnectorRxQueue& queue,
                                                         unsigned int milliseconds);
  // The same, counting only the confirmation of `request`: same destination,
  // address type and TPDU, so another sender's confirmation does not end it.
  static std::shared_ptr<TelegramPacket> wait_L_Data_Con(connector::ScopedQueueConnectorRxQueue& queue,
                                                         unsigned int milliseconds,
                                                         const std::vector<unsigned char>& request);
  // True for an L_Data.con with the confirm error bit set.
  static bool isNegativeConfirmation(const TelegramPacket& confirmation);
  // For a private queue that waits for the confirmation of `request`: keeps
  // that confirmation when the queue overflows.
  static connector::ScopedQueueConnectorRxQueue::Wanted confirmationOf(const std::vector<unsigned char>& request);

  // Sends the telegram on the port and fails when its own L_Data.con (matched
  // as above) is negative: AccessPortException "Negative L_Data.con". Only octets
  // that decode as an L_Data.req are confirmed; other bytes are just sent. The private queue
  // opens before the send, so a confirmation that comes during the port's
  // own wait is not missed.
  // `milliseconds` 0: the confirmation the port's own wait took is checked,
  // without waiting; none is no failure (the transmit thread only queued the
  // telegram, or lazy confirm let a missing one pass).
  // Above 0: the confirmation must come within that time after the send,
  // else Poco::TimeoutException (code 0).
  static void send_L_Data_Confirmed(connector::QueueConnector& port, const std::shared_ptr<TelegramPacket>& packet,
                                    unsigned int milliseconds = 0);
  // The same for a sender that waits for its telegram's transmission: with
  // the transmit thread running, `milliseconds` count from the transmission,
  // not from the queueing. `giveUp` is asked while the telegram is queued
  // (QueueConnector::sendAndAwaitTransmission); a telegram taken back then,
  // or when the thread stops, is never sent and fails as unconfirmed
  // (Poco::TimeoutException, code 0).
  static void send_L_Data_Confirmed(connector::QueueConnector& port, const std::shared_ptr<TelegramPacket>& packet,
                                    unsigned int milliseconds, const std::function<bool()>& giveUp);

 private:
  static void sendConfirmed(connector::QueueConnector& port, const std::shared_ptr<TelegramPacket>& packet,
                            unsigned int milliseconds, const std::function<bool()>* giveUp);
};

}  // namespace access
}  // namespace zadode
