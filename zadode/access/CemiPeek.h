#pragma once
// What the port itself needs to read from a cEMI L_Data message: the message
// code, control fields, addresses, the RF additional information and the
// TPDU, for the RF domain filter and for matching a confirmation with its
// request. Layout: code, additional info length, additional info (type,
// length, data ...), ctrl1, ctrl2, source (2), destination (2), NPDU length,
// TPDU (length + 1 octets).
#include <array>
#include <cstddef>
#include <vector>

namespace zadode {
namespace access {
namespace cemi_peek {

const unsigned char LDataReq = 0x11;
const unsigned char LDataCon = 0x2E;
const unsigned char LDataInd = 0x29;

const unsigned char Ctrl1ConfirmError = 0x01;      // L_Data.con: negative
const unsigned char Ctrl1Broadcast = 0x10;         // 0: system broadcast
const unsigned char Ctrl2GroupAddress = 0x80;      // destination address type
const unsigned char AddInfoRf = 0x02;              // RF additional information
const unsigned char AddInfoRfLength = 8;           // RF-Info, 6 octets, LFN

struct LData {
  unsigned char messageCode = 0;
  std::size_t addInfoOffset = 0;  // first octet of the additional information
  std::size_t addInfoLength = 0;
  unsigned char ctrl1 = 0;
  unsigned char ctrl2 = 0;
  unsigned int source = 0;
  unsigned int destination = 0;
  std::size_t tpduOffset = 0;  // the NPDU length octet
  std::size_t tpduLength = 0;  // NPDU length octet plus TPDU
};

// Parses an L_Data message (any message code); false when the octets are too
// short or inconsistent.
bool parseLData(const std::vector<unsigned char>& bytes, LData& out);

// The 6 octets of the RF additional information (serial number for a system
// broadcast, else the domain address) when the additional information starts
// with it.
bool rfAddressField(const std::vector<unsigned char>& bytes, const LData& frame, std::array<unsigned char, 6>& out);

bool isSystemBroadcast(const LData& frame);

// True when `confirmation` is an L_Data.con for `request`: same destination,
// destination address type and TPDU.
bool confirms(const std::vector<unsigned char>& confirmation, const std::vector<unsigned char>& request);

// True for an L_Data.con with the confirm error bit set.
bool isNegativeConfirmation(const std::vector<unsigned char>& confirmation);

}  // namespace cemi_peek
}  // namespace access
}  // namespace zadode
