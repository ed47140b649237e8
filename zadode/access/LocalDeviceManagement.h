#pragma once
// cEMI local device management messages (KNX standard): M_PropRead,
// M_PropWrite and M_Reset between the host and its cEMI server. Layout of the
// property messages: code, interface object type (2), object instance (1),
// property id (1), number of elements (upper 4 bits) and start index (lower
// 12 bits) in two octets, then the data. A negative confirmation has 0
// elements and one error octet.
#include <cstdint>
#include <string>
#include <vector>

namespace zadode {
namespace access {
namespace ldm {

const unsigned char PropReadReq = 0xFC;
const unsigned char PropReadCon = 0xFB;
const unsigned char PropWriteReq = 0xF6;
const unsigned char PropWriteCon = 0xF5;
const unsigned char ResetReq = 0xF1;
const unsigned char ResetInd = 0xF0;

// Interface objects and properties the port uses.
const std::uint16_t DeviceObject = 0;
const std::uint16_t CemiServerObject = 8;
const unsigned char PidSerialNumber = 11;
const unsigned char PidSubnetAddress = 57;
const unsigned char PidDeviceAddress = 58;
const unsigned char PidDomainAddressAlt = 70;
const unsigned char PidRfDomainAddress = 82;
const unsigned char PidDeviceDescriptor = 83;
const unsigned char PidMediumType = 51;
const unsigned char PidCommMode = 52;

struct PropertyMessage {
  unsigned char messageCode = 0;
  std::uint16_t objectType = 0;
  unsigned char instance = 0;
  unsigned char propertyId = 0;
  unsigned char elements = 0;
  std::uint16_t startIndex = 0;
  std::vector<unsigned char> data;
};

std::vector<unsigned char> encode(const PropertyMessage& message);
// False when the octets are not a property message.
bool decode(const std::vector<unsigned char>& bytes, PropertyMessage& out);

// Text for a cEMI error code of a negative confirmation.
std::string errorText(unsigned char code);

}  // namespace ldm
}  // namespace access
}  // namespace zadode
