/*
 * Turns cEMI property messages into octets and back, and gives texts for error codes. encode and
 * decode mirror each other: a 7-octet header, then the data up to the end of the message, with no
 * length field. Neither looks at the message code, so the caller must check which message it has.
 */
#include "zadode/access/LocalDeviceManagement.h"

namespace zadode {
namespace access {
namespace ldm {

namespace {
const std::size_t HeaderLength = 7;
}

std::vector<unsigned char> encode(const PropertyMessage& m) {
  std::vector<unsigned char> bytes;
  bytes.reserve(HeaderLength + m.data.size());
  bytes.push_back(m.messageCode);                                   // message code
  bytes.push_back(static_cast<unsigned char>(m.objectType >> 8));   // interface object type, high
  bytes.push_back(static_cast<unsigned char>(m.objectType & 0xFF));  // interface object type, low
  bytes.push_back(m.instance);                                      // object instance
  bytes.push_back(m.propertyId);                                    // property id
  // Example: 1 element from start index 0x123 gives 0x11 here and 0x23 next. Only 4 bits of the
  // count and 12 of the index fit, so a count above 15 or an index above 4095 loses its upper
  // bits.
  bytes.push_back(static_cast<unsigned char>(((m.elements & 0x0F) << 4) | ((m.startIndex >> 8) & 0x0F)));  // NoE, SI high
  bytes.push_back(static_cast<unsigned char>(m.startIndex & 0xFF));  // SI low
  bytes.insert(bytes.end(), m.data.begin(), m.data.end());
  return bytes;
}

// On false, out is left as it was. Exactly 7 octets are accepted and give empty data.
bool decode(const std::vector<unsigned char>& bytes, PropertyMessage& out) {
  if (bytes.size() < HeaderLength) return false;
  PropertyMessage m;
  m.messageCode = bytes[0];
  m.objectType = static_cast<std::uint16_t>((bytes[1] << 8) | bytes[2]);
  m.instance = bytes[3];
  m.propertyId = bytes[4];
  m.elements = static_cast<unsigned char>(bytes[5] >> 4);
  m.startIndex = static_cast<std::uint16_t>(((bytes[5] & 0x0F) << 8) | bytes[6]);
  m.data.assign(bytes.begin() + HeaderLength, bytes.end());
  out = m;
  return true;
}

std::string errorText(unsigned char code) {
  switch (code) {
    case 0x00: return "Unspecified error";
    case 0x01: return "Out of range";
    case 0x02: return "Out of max range";
    case 0x03: return "Out of min range";
    case 0x04: return "Memory error";
    case 0x05: return "Read only";
    case 0x06: return "Illegal command";
    case 0x07: return "Void DP";
    case 0x08: return "Type conflict";
    case 0x09: return "Property index range error";
    case 0x0A: return "Value temporarily not writeable";
    case 0x0B: return "Access denied";
    default: return "Unknown error";
  }
}

}  // namespace ldm
}  // namespace access
}  // namespace zadode
