#pragma once
#include <atomic>

namespace zadode {
namespace connector {

// A unit of traffic on a connector. Packets are shared by std::shared_ptr
// between the sender, the private receive queues and the signal thread, so a
// packet's bytes do not change once it has been handed to a connector.
class AbstractPacket {
 public:
  // Direction of the packet's last trip through a connector.
  enum Direction { Received = 0, Transmitted = 1 };

  AbstractPacket();
  AbstractPacket(const AbstractPacket& other);
  AbstractPacket& operator=(const AbstractPacket& other);
  virtual ~AbstractPacket();

  // Number of bytes the packet holds.
  virtual unsigned int size() const = 0;
  // Copies at most `length` bytes into `buffer`; returns the number copied.
  virtual unsigned int writeToBuffer(unsigned char* buffer, unsigned int length) const = 0;

  // 0 for a received packet, 1 for a transmitted one (set by the connector).
  int getDirection() const;
  void setDirection(int direction);

 private:
  std::atomic<int> m_direction;
};

}  // namespace connector
}  // namespace zadode
