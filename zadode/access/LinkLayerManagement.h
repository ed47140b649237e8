#pragma once
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"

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
};

}  // namespace access
}  // namespace zadode
