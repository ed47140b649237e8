// libFuzzer target for the port's receive path: the FT1.2 parser fed the
// input in chunks, then what the port reads from each frame (the cEMI peek
// of the RF domain filter and confirmation matching, and local device
// management decoding). Checks that chunking never changes the result and
// that every frame found re-encodes to itself.
#include "zadode/access/CemiPeek.h"
#include "zadode/access/FT12Frame.h"
#include "zadode/access/LocalDeviceManagement.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zadode::access;

namespace {
std::vector<ft12::Item> parse(const std::uint8_t* data, std::size_t size, std::size_t chunk) {
  ft12::Parser parser;
  std::vector<ft12::Item> items;
  const ft12::Parser::Sink sink = [&](const ft12::Item& i) { items.push_back(i); };
  for (std::size_t pos = 0; pos < size; pos += chunk) parser.feed(data + pos, std::min(chunk, size - pos), sink);
  parser.flushStale(sink);
  while (parser.hasPartialFrame()) parser.flushStale(sink);
  return items;
}

bool same(const std::vector<ft12::Item>& a, const std::vector<ft12::Item>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].control != b[i].control || a[i].data != b[i].data) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  const std::vector<ft12::Item> whole = parse(data + 1, size - 1, size);
  const std::vector<ft12::Item> split = parse(data + 1, size - 1, chunk);
  if (!same(whole, split)) std::abort();
  for (const ft12::Item& item : whole) {
    if (item.kind != ft12::Item::Variable) continue;
    const std::vector<unsigned char> frame = ft12::encodeVariable(item.control, item.data);
    const std::vector<ft12::Item> again = parse(frame.data(), frame.size(), frame.size());
    if (again.size() != 1 || again[0].data != item.data || again[0].control != item.control) std::abort();
    std::array<unsigned char, 6> domain{};
    cemi_peek::rfDomainAddress(item.data, domain);
    cemi_peek::confirms(item.data, item.data);
    cemi_peek::isNegativeConfirmation(item.data);
    ldm::PropertyMessage message;
    if (ldm::decode(item.data, message) && ldm::encode(message).size() != item.data.size()) std::abort();
  }
  return 0;
}
