#pragma once
#include "zadode/connector/ContainerPacket.h"

#include <Poco/Timestamp.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace zadode {
namespace access {

// A cEMI message as a packet: received telegrams arrive as TelegramPackets,
// and senders wrap their frames in one. The time stamp is taken when the
// packet object is made (the receive time for received telegrams).
class TelegramPacket : public connector::ContainerPacket {
 public:
  TelegramPacket();
  explicit TelegramPacket(std::vector<unsigned char> bytes);

  // From any frame object with a write(std::vector<unsigned char>&) member
  // (the kit's cEMI frames): holds the frame's serialised bytes.
  template <typename Frame,
            typename std::enable_if<
                !std::is_base_of<connector::AbstractPacket, typename std::decay<Frame>::type>::value &&
                    !std::is_same<typename std::decay<Frame>::type, std::vector<unsigned char>>::value,
                int>::type = 0,
            typename = decltype(std::declval<Frame&>().write(std::declval<std::vector<unsigned char>&>()))>
  explicit TelegramPacket(Frame&& frame) {
    std::vector<unsigned char> bytes;
    frame.write(bytes);
    setBuffer(std::move(bytes));
  }

  ~TelegramPacket() override;

  const Poco::Timestamp& getTimestamp() const;

  // The packet as a telegram packet. For any other packet: an empty pointer,
  // or, with `raise`, AccessPortException "TelegramPacket conversion failed".
  static std::shared_ptr<TelegramPacket> convert(std::shared_ptr<connector::AbstractPacket> packet, bool raise);

 private:
  Poco::Timestamp m_timestamp;
};

}  // namespace access
}  // namespace zadode
