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

// What the port's KNX RF domain filter does with a received cEMI message.
enum class DomainVerdict {
  Pass,         // not an L_Data.ind, a system broadcast, no RF information, or the port's domain
  OtherDomain,  // RF information of another domain
  Unreadable,   // an L_Data.ind that does not decode (the filter cannot read it)
};
// `domain` is the port's held RF domain address, or null when none is held
// (then every readable frame passes).
DomainVerdict rfDomainFilter(const std::vector<unsigned char>& cemi, const std::array<unsigned char, 6>* domain);

// True for octets that decode as a cEMI L_Data.req (the only messages that
// are confirmed); a lone message code or a short frame is not one.
bool isLDataRequest(const std::vector<unsigned char>& bytes);

// True when `confirmation` is an L_Data.con for `request`: same destination,
// destination address type and TPDU.
bool confirms(const std::vector<unsigned char>& confirmation, const std::vector<unsigned char>& request);

// True for an L_Data.con with the confirm error bit set.
bool isNegativeConfirmation(const std::vector<unsigned char>& confirmation);

}  // namespace cemi_peek
}  // namespace access
}  // namespace zadode
