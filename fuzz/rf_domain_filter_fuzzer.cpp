// libFuzzer target for the KNX RF additional information and the port's RF
// domain filter. Input: a flags octet (bit 0: the port holds a domain
// address), the six octets of that address, then a cEMI message. Checks the
// filter's rules: nothing readable is dropped without a held address, a
// frame the filter cannot read is dropped whatever is held, a frame that
// names the held domain passes and one naming another is dropped, and every
// message that is no L_Data.ind passes.
#include "zadode/access/CemiPeek.h"
#include "zadode/knx/cemi/MessageCode.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include <Poco/Exception.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zadode::access;
using zadode::knx::cemi::RfAdditionalInfo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  const bool held = (data[0] & 1) != 0;
  std::array<unsigned char, 6> domain{};
  for (std::size_t i = 0; i < domain.size(); ++i) domain[i] = data[1 + i];
  const std::vector<unsigned char> cemi(data + 7, data + size);

  // The block decoder alone, with the message's octets as the blocks.
  try {
    RfAdditionalInfo rf;
    rf.read(cemi);
    if (rf.isValid() && (rf.getType() != 0x02 || rf.getLength() != 8)) std::abort();
  } catch (const Poco::Exception&) {
  }

  using cemi_peek::DomainVerdict;
  const DomainVerdict withHeld = cemi_peek::rfDomainFilter(cemi, held ? &domain : nullptr);
  const DomainVerdict withNone = cemi_peek::rfDomainFilter(cemi, nullptr);
  if (withNone == DomainVerdict::OtherDomain) std::abort();
  if ((withHeld == DomainVerdict::Unreadable) != (withNone == DomainVerdict::Unreadable)) std::abort();
  if (!cemi.empty() && cemi[0] != zadode::knx::cemi::MessageCode::L_Data_Ind && withHeld != DomainVerdict::Pass) {
    std::abort();
  }
  std::array<unsigned char, 6> named{};
  if (held && cemi_peek::rfDomainAddress(cemi, named) && (named == domain) != (withHeld == DomainVerdict::Pass)) {
    std::abort();
  }
  return 0;
}
