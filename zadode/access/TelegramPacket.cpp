/*
 * Builds telegram packets over the container's octet buffer and narrows general packets back to
 * them.
 */
#include "zadode/access/TelegramPacket.h"

#include "zadode/access/AccessPortException.h"

namespace zadode {
namespace access {

TelegramPacket::TelegramPacket() = default;

TelegramPacket::TelegramPacket(std::vector<unsigned char> bytes) : ContainerPacket(std::move(bytes)) {}

TelegramPacket::~TelegramPacket() = default;

const Poco::Timestamp& TelegramPacket::getTimestamp() const { return m_timestamp; }

std::shared_ptr<TelegramPacket> TelegramPacket::convert(std::shared_ptr<connector::AbstractPacket> packet,
                                                        bool raise) {
  // The result shares ownership with the packet passed in. An empty pointer casts to empty, so
  // with raise it throws like a packet of another type.
  std::shared_ptr<TelegramPacket> telegram = std::dynamic_pointer_cast<TelegramPacket>(packet);
  if (!telegram && raise) throw AccessPortException("TelegramPacket conversion failed");
  return telegram;
}

}  // namespace access
}  // namespace zadode
