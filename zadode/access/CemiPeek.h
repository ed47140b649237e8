#pragma once
// What the port itself reads from received cEMI L_Data messages, through the
// kit's cEMI frame decoder: the domain address of a KNX RF frame for the
// domain filter, and whether a confirmation belongs to a request. The
// decoder throws on bytes that are no L_Data message; the receive thread and
// the confirmation waits meet arbitrary bytes from the line, so these answer
// false instead. Message codes are the frame layer's (MessageCode.h).
#include <array>
#include <vector>

namespace zadode {
namespace access {
namespace cemi_peek {

// For an L_Data.ind that is not a system broadcast and whose additional
// information starts with KNX RF information: its 6-octet domain address.
bool rfDomainAddress(const std::vector<unsigned char>& indication, std::array<unsigned char, 6>& out);

// True when `confirmation` is an L_Data.con for `request`: same destination,
// destination address type and TPDU.
bool confirms(const std::vector<unsigned char>& confirmation, const std::vector<unsigned char>& request);

// True for an L_Data.con with the confirm error bit set.
bool isNegativeConfirmation(const std::vector<unsigned char>& confirmation);

}  // namespace cemi_peek
}  // namespace access
}  // namespace zadode
