/*
 * Holds a packet's bytes in a vector and copies them out on request. Nothing here locks, so the
 * bytes must be set before the packet is shared between threads.
 */
#include "zadode/connector/ContainerPacket.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zadode {
namespace connector {

ContainerPacket::ContainerPacket() = default;

ContainerPacket::ContainerPacket(std::vector<unsigned char> bytes) : m_buffer(std::move(bytes)) {}

ContainerPacket::~ContainerPacket() = default;

unsigned int ContainerPacket::size() const { return static_cast<unsigned int>(m_buffer.size()); }

unsigned int ContainerPacket::writeToBuffer(unsigned char* buffer, unsigned int length) const {
  if (buffer == nullptr) return 0;
  const unsigned int n = std::min(length, size());
  // An empty vector may return a null data pointer, which memcpy does not allow even for zero
  // bytes.
  if (n > 0) std::memcpy(buffer, m_buffer.data(), n);
  return n;
}

std::vector<unsigned char> ContainerPacket::getBuffer() const { return m_buffer; }

void ContainerPacket::setBuffer(std::vector<unsigned char> bytes) { m_buffer = std::move(bytes); }

}  // namespace connector
}  // namespace zadode
