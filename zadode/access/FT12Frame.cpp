#include "zadode/access/FT12Frame.h"

#include <Poco/Exception.h>

#include <algorithm>

namespace zadode {
namespace access {
namespace ft12 {

namespace {
const std::size_t FixedLength = 4;      // 10 C C 16
const std::size_t HeaderLength = 4;     // 68 L L 68
const std::size_t VariableOverhead = 6;  // header, CS and end around C + data

bool isStart(unsigned char b) { return b == Ack || b == FixedStart || b == VariableStart; }
}  // namespace

unsigned char checksum(unsigned char control, const unsigned char* data, std::size_t length) {
  unsigned int sum = control;
  for (std::size_t i = 0; i < length; ++i) sum += data[i];
  return static_cast<unsigned char>(sum & 0xFF);
}

std::vector<unsigned char> encodeVariable(unsigned char control, const std::vector<unsigned char>& data) {
  if (data.size() > MaxDataLength) throw Poco::InvalidArgumentException("FT1.2 frame too long");
  const unsigned char length = static_cast<unsigned char>(data.size() + 1);
  std::vector<unsigned char> frame;
  frame.reserve(data.size() + VariableOverhead);
  frame.push_back(VariableStart);  // start
  frame.push_back(length);         // L: control field plus data
  frame.push_back(length);         // L repeated
  frame.push_back(VariableStart);  // start repeated
  frame.push_back(control);        // C
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(checksum(control, data.data(), data.size()));  // CS
  frame.push_back(End);                                          // end
  return frame;
}

std::vector<unsigned char> encodeFixed(unsigned char control) {
  // start, C, checksum (C alone), end
  return {FixedStart, control, control, End};
}

void Parser::feed(const unsigned char* bytes, std::size_t length, const Sink& sink) {
  if (bytes != nullptr && length > 0) m_buffer.insert(m_buffer.end(), bytes, bytes + length);
  parse(sink);
}

void Parser::flushStale(const Sink& sink) {
  if (m_buffer.empty()) return;
  skipOne();
  parse(sink);
}

void Parser::reset() { m_buffer.clear(); }

void Parser::skipOne() {
  // Drop the octet in front and everything up to the next start octet.
  auto next = std::find_if(m_buffer.begin() + 1, m_buffer.end(), isStart);
  m_skipped += static_cast<std::uint64_t>(next - m_buffer.begin());
  m_buffer.erase(m_buffer.begin(), next);
}

void Parser::parse(const Sink& sink) {
  std::size_t pos = 0;
  const auto consume = [&](std::size_t n) { pos += n; };
  while (pos < m_buffer.size()) {
    const unsigned char* p = m_buffer.data() + pos;
    const std::size_t avail = m_buffer.size() - pos;
    if (p[0] == Ack) {
      sink(Item{Item::Acknowledgement, 0, {}});
      consume(1);
      continue;
    }
    if (p[0] == FixedStart) {
      if (avail < FixedLength) break;
      if (p[2] == p[1] && p[3] == End) {
        sink(Item{Item::Fixed, p[1], {}});
        consume(FixedLength);
        continue;
      }
    } else if (p[0] == VariableStart) {
      if (avail < HeaderLength) {
        // Wait for the rest of the header unless what is there rules it out.
        const bool ruledOut = (avail >= 2 && p[1] == 0) || (avail >= 3 && p[2] != p[1]);
        if (!ruledOut) break;
      } else if (p[1] != 0 && p[2] == p[1] && p[3] == VariableStart) {
        const std::size_t total = p[1] + VariableOverhead;
        if (avail < total) break;
        const std::size_t dataLength = p[1] - 1u;
        const unsigned char control = p[4];
        const unsigned char* data = p + 5;
        if (p[total - 2] == checksum(control, data, dataLength) && p[total - 1] == End) {
          sink(Item{Item::Variable, control, std::vector<unsigned char>(data, data + dataLength)});
          consume(total);
          continue;
        }
      }
    }
    // Not a valid item here: skip to the next start octet.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(pos));
    pos = 0;
    skipOne();
  }
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(std::min(pos, m_buffer.size())));
}

}  // namespace ft12
}  // namespace access
}  // namespace zadode
