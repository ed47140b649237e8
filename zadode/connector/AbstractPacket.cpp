/*
 * Keeps a packet's direction in an atomic, so one thread may set it while others read it; the copy
 * operations are written out because std::atomic cannot itself be copied.
 */
#include "zadode/connector/AbstractPacket.h"

namespace zadode {
namespace connector {

AbstractPacket::AbstractPacket() : m_direction(Received) {}

AbstractPacket::AbstractPacket(const AbstractPacket& other) : m_direction(other.getDirection()) {}

AbstractPacket& AbstractPacket::operator=(const AbstractPacket& other) {
  m_direction = other.getDirection();
  return *this;
}

AbstractPacket::~AbstractPacket() = default;

int AbstractPacket::getDirection() const { return m_direction.load(); }

void AbstractPacket::setDirection(int direction) { m_direction.store(direction); }

}  // namespace connector
}  // namespace zadode
