#include "zadode/access/CemiPeek.h"

#include <algorithm>

namespace zadode {
namespace access {
namespace cemi_peek {

namespace {
const std::size_t AddInfoLengthOffset = 1;
const std::size_t FixedPartAfterAddInfo = 7;  // ctrl1, ctrl2, source, destination, NPDU length
}  // namespace

bool parseLData(const std::vector<unsigned char>& bytes, LData& out) {
  if (bytes.size() < 2) return false;
  LData f;
  f.messageCode = bytes[0];
  f.addInfoLength = bytes[AddInfoLengthOffset];
  f.addInfoOffset = 2;
  const std::size_t base = f.addInfoOffset + f.addInfoLength;
  if (bytes.size() < base + FixedPartAfterAddInfo) return false;
  f.ctrl1 = bytes[base];
  f.ctrl2 = bytes[base + 1];
  f.source = (static_cast<unsigned int>(bytes[base + 2]) << 8) | bytes[base + 3];
  f.destination = (static_cast<unsigned int>(bytes[base + 4]) << 8) | bytes[base + 5];
  f.tpduOffset = base + 6;
  f.tpduLength = static_cast<std::size_t>(bytes[f.tpduOffset]) + 2;  // length octet, TPCI, rest
  if (bytes.size() < f.tpduOffset + f.tpduLength) return false;
  out = f;
  return true;
}

bool rfAddressField(const std::vector<unsigned char>& bytes, const LData& frame, std::array<unsigned char, 6>& out) {
  if (frame.addInfoLength < 2 + AddInfoRfLength) return false;
  const std::size_t p = frame.addInfoOffset;
  if (bytes[p] != AddInfoRf || bytes[p + 1] != AddInfoRfLength) return false;
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(p + 3), bytes.begin() + static_cast<std::ptrdiff_t>(p + 9),
            out.begin());
  return true;
}

bool isSystemBroadcast(const LData& frame) { return (frame.ctrl1 & Ctrl1Broadcast) == 0; }

bool confirms(const std::vector<unsigned char>& confirmation, const std::vector<unsigned char>& request) {
  LData con, req;
  if (!parseLData(confirmation, con) || !parseLData(request, req)) return false;
  if (con.messageCode != LDataCon) return false;
  if (con.destination != req.destination) return false;
  if ((con.ctrl2 & Ctrl2GroupAddress) != (req.ctrl2 & Ctrl2GroupAddress)) return false;
  if (con.tpduLength != req.tpduLength) return false;
  return std::equal(confirmation.begin() + static_cast<std::ptrdiff_t>(con.tpduOffset),
                    confirmation.begin() + static_cast<std::ptrdiff_t>(con.tpduOffset + con.tpduLength),
                    request.begin() + static_cast<std::ptrdiff_t>(req.tpduOffset));
}

bool isNegativeConfirmation(const std::vector<unsigned char>& confirmation) {
  LData con;
  if (!parseLData(confirmation, con)) return false;
  return con.messageCode == LDataCon && (con.ctrl1 & Ctrl1ConfirmError) != 0;
}

}  // namespace cemi_peek
}  // namespace access
}  // namespace zadode
