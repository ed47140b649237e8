#pragma once
#include "zadode/connector/AbstractPacket.h"

#include <vector>

namespace zadode {
namespace connector {

// A packet that holds its bytes in a vector (for the kit's telegrams: the
// cEMI message, without FT1.2 framing).
class ContainerPacket : public AbstractPacket {
 public:
  ContainerPacket();
  explicit ContainerPacket(std::vector<unsigned char> bytes);
  ~ContainerPacket() override;

  unsigned int size() const override;
  unsigned int writeToBuffer(unsigned char* buffer, unsigned int length) const override;

  // A copy of the bytes.
  std::vector<unsigned char> getBuffer() const;
  void setBuffer(std::vector<unsigned char> bytes);

 protected:
  // Read access without a copy for the kit's own hot paths.
  const std::vector<unsigned char>& bytes() const { return m_buffer; }

 private:
  std::vector<unsigned char> m_buffer;
};

}  // namespace connector
}  // namespace zadode
