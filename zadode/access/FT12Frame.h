#pragma once
// FT1.2 framing as the KNX standard uses it between a host and a KNX
// transceiver: the acknowledgement E5, fixed frames 10 C C 16 and variable
// frames 68 L L 68 C <data> CS 16 with L = 1 + data length and
// CS = (C + sum of data) mod 256.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zadode {
namespace access {
namespace ft12 {

const unsigned char Ack = 0xE5;
const unsigned char FixedStart = 0x10;
const unsigned char VariableStart = 0x68;
const unsigned char End = 0x16;

// Control field bits.
const unsigned char ControlDir = 0x80;  // set in frames from the transceiver
const unsigned char ControlPrm = 0x40;  // primary (initiating) message
const unsigned char ControlFcb = 0x20;  // frame-count bit
const unsigned char ControlFcv = 0x10;  // frame-count bit valid
const unsigned char ControlFunctionMask = 0x0F;
const unsigned char FunctionReset = 0x00;
const unsigned char FunctionUserData = 0x03;

// Host control fields: user data with FCB 1 and with FCB 0, and the reset.
const unsigned char HostDataFcb1 = 0x73;
const unsigned char HostDataFcb0 = 0x53;
const unsigned char HostReset = 0x40;

// The longest data part of a variable frame (L is one octet and counts C).
const std::size_t MaxDataLength = 254;

unsigned char checksum(unsigned char control, const unsigned char* data, std::size_t length);
// 68 L L 68 C data CS 16; the data must not exceed MaxDataLength.
std::vector<unsigned char> encodeVariable(unsigned char control, const std::vector<unsigned char>& data);
// 10 C C 16.
std::vector<unsigned char> encodeFixed(unsigned char control);

struct Item {
  enum Kind { Acknowledgement, Fixed, Variable };
  Kind kind;
  unsigned char control;           // fixed and variable frames
  std::vector<unsigned char> data;  // variable frames: the octets between C and CS
};

// Incremental receive parser. Bytes may arrive in any split; anything that is
// not a valid item (garbage, bad checksum, wrong length or end octet) is
// skipped one octet at a time until the next start octet, so a valid frame
// that follows is never lost.
class Parser {
 public:
  using Sink = std::function<void(const Item&)>;

  // Parses the bytes, handing every complete item to the sink in order.
  void feed(const unsigned char* bytes, std::size_t length, const Sink& sink);
  // The line went quiet in the middle of a frame: give up the pending start
  // octet and rescan what follows it.
  void flushStale(const Sink& sink);
  // True while a started frame waits for more bytes.
  bool hasPartialFrame() const { return !m_buffer.empty(); }
  // Octets skipped as garbage since construction.
  std::uint64_t skippedOctets() const { return m_skipped; }
  void reset();

 private:
  void parse(const Sink& sink);
  void skipOne();

  std::vector<unsigned char> m_buffer;
  std::uint64_t m_skipped = 0;
};

}  // namespace ft12
}  // namespace access
}  // namespace zadode
