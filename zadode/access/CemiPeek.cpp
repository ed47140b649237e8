/*
 * Answers questions about raw cEMI octets without letting a Poco exception from the decoder reach
 * the caller. The public functions look at the leading message code first, so other messages are
 * settled without decoding, and then decode through readFrame. The domain functions go on to
 * domainOf for the RF information. Nothing is kept between calls; each one decodes into local
 * frames.
 */
#include "zadode/access/CemiPeek.h"

#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/MessageCode.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include <Poco/Exception.h>

namespace zadode {
namespace access {
namespace cemi_peek {

namespace {
// Reads the octets as an L_Data message whose whole TPDU stays in the
// frame's data (any TPDU length); false when they are not one.
bool readFrame(const std::vector<unsigned char>& bytes, knx::cemi::Frame& frame) {
  if (bytes.empty()) return false;
  try {
    frame.read(bytes);
    return true;
  } catch (const Poco::Exception&) {
    return false;
  }
}

// The domain address of a decoded frame's RF information; false for a system
// broadcast or a frame without (valid) RF information.
bool domainOf(const knx::cemi::Frame& frame, std::array<unsigned char, 6>& out) {
  if (frame.isSystemBroadcast()) return false;
  const std::vector<unsigned char>& info = frame.getAdditionalInfoBuffer();
  if (info.empty()) return false;
  try {
    knx::cemi::RfAdditionalInfo rf;
    rf.read(info);
    if (!rf.isValid()) return false;
    const std::vector<unsigned char> domain = rf.getDomainAddress().toVector();
    // A domain of another size is refused before the copy, since std::copy would otherwise write
    // past the six octets of out or leave some unset. On every false return out stays as the
    // caller gave it.
    if (domain.size() != out.size()) return false;
    std::copy(domain.begin(), domain.end(), out.begin());
    return true;
  } catch (const Poco::Exception&) {
    return false;
  }
}
}  // namespace

bool rfDomainAddress(const std::vector<unsigned char>& indication, std::array<unsigned char, 6>& out) {
  if (indication.empty() || indication[0] != knx::cemi::MessageCode::L_Data_Ind) return false;
  knx::cemi::Frame frame(false);
  return readFrame(indication, frame) && domainOf(frame, out);
}

DomainVerdict rfDomainFilter(const std::vector<unsigned char>& cemi, const std::array<unsigned char, 6>* domain) {
  if (cemi.empty() || cemi[0] != knx::cemi::MessageCode::L_Data_Ind) return DomainVerdict::Pass;
  knx::cemi::Frame frame(false);
  // Decoding comes before the null test on domain, so an undecodable L_Data.ind is Unreadable even
  // while no domain is held.
  if (!readFrame(cemi, frame)) return DomainVerdict::Unreadable;
  std::array<unsigned char, 6> field{};
  if (domain == nullptr || !domainOf(frame, field)) return DomainVerdict::Pass;
  return field == *domain ? DomainVerdict::Pass : DomainVerdict::OtherDomain;
}

bool isLDataRequest(const std::vector<unsigned char>& bytes) {
  if (bytes.empty() || bytes[0] != knx::cemi::MessageCode::L_Data_Req) return false;
  knx::cemi::Frame frame(false);
  return readFrame(bytes, frame);
}

bool confirms(const std::vector<unsigned char>& confirmation, const std::vector<unsigned char>& request) {
  if (confirmation.empty() || confirmation[0] != knx::cemi::MessageCode::L_Data_Con) return false;
  knx::cemi::Frame con(false), req(false);
  if (!readFrame(confirmation, con) || !readFrame(request, req)) return false;
  // The source address is not compared, so a confirmation that differs from the request only there
  // still matches.
  return con.getDestAddress() == req.getDestAddress() && con.getAddressType() == req.getAddressType() &&
         con.getLength() == req.getLength() && con.getData() == req.getData();
}

bool isNegativeConfirmation(const std::vector<unsigned char>& confirmation) {
  if (confirmation.empty() || confirmation[0] != knx::cemi::MessageCode::L_Data_Con) return false;
  knx::cemi::Frame con(false);
  // False also covers octets that do not decode, so it does not by itself prove a positive
  // confirmation.
  return readFrame(confirmation, con) && con.getConfirmFlag();
}

}  // namespace cemi_peek
}  // namespace access
}  // namespace zadode
