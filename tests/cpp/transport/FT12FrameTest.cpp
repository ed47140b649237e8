// FT1.2 encoding and the incremental receive parser.
#include "support/SimTransceiver.h"
#include "zadode/access/FT12Frame.h"

#include <gtest/gtest.h>

using namespace zadode::access;
using simtest::hexBytes;
using simtest::hexString;

namespace {
// Feeds the bytes to a single parser in pieces of `chunk` octets and collects what it reports. The
// parser outlives the loop because a frame split between two pieces has to be completed from the
// state the earlier piece left behind.
std::vector<ft12::Item> parseAll(const std::vector<unsigned char>& bytes, std::size_t chunk = 0) {
  ft12::Parser parser;
  std::vector<ft12::Item> items;
  const ft12::Parser::Sink sink = [&](const ft12::Item& i) { items.push_back(i); };
  // Zero means everything in one piece; left at zero, the step would never advance and the loop
  // would not end.
  if (chunk == 0) chunk = bytes.size();
  for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
    parser.feed(bytes.data() + pos, std::min(chunk, bytes.size() - pos), sink);
  }
  return items;
}

// Turns the items into one line of text, so a single string comparison checks their number, order,
// kind and contents.
std::string describe(const std::vector<ft12::Item>& items) {
  std::string out;
  for (const auto& i : items) {
    if (!out.empty()) out += " | ";
    if (i.kind == ft12::Item::Acknowledgement) out += "ACK";
    if (i.kind == ft12::Item::Fixed) out += "FIXED " + hexString({i.control});
    if (i.kind == ft12::Item::Variable) out += "VAR " + hexString({i.control}) + " " + hexString(i.data);
  }
  return out;
}
}  // namespace

TEST(FT12Frame, EncodesTheStandardFrames) {
  EXPECT_EQ(hexString(ft12::encodeFixed(ft12::HostReset)), "10 40 40 16");
  // The length 09 counts the control octet and eight data octets. The checksum is the low octet of
  // their sum: 73 + F6 + 00 + 08 + 01 + 34 + 10 + 01 + 00 = 1B7, giving B7.
  EXPECT_EQ(hexString(ft12::encodeVariable(ft12::HostDataFcb1, hexBytes("F6 00 08 01 34 10 01 00"))),
            "68 09 09 68 73 F6 00 08 01 34 10 01 00 B7 16");
  EXPECT_EQ(hexString(ft12::encodeVariable(ft12::HostDataFcb0, {})), "68 01 01 68 53 53 16");
  // The one-octet length includes the control octet, so 254 data octets make 255 and just fit,
  // while 255 would need 256.
  EXPECT_THROW(ft12::encodeVariable(ft12::HostDataFcb0, std::vector<unsigned char>(255)), Poco::InvalidArgumentException);
  EXPECT_NO_THROW(ft12::encodeVariable(ft12::HostDataFcb0, std::vector<unsigned char>(254)));
}

TEST(FT12Frame, ParsesWhatItEncodesInAnySplit) {
  std::vector<unsigned char> stream = ft12::encodeVariable(0xF3, hexBytes("29 00 BC E0 11 05 09 01 01 00 81"));
  stream.push_back(ft12::Ack);
  const std::vector<unsigned char> fixed = ft12::encodeFixed(0x40);
  stream.insert(stream.end(), fixed.begin(), fixed.end());
  const std::vector<unsigned char> big = ft12::encodeVariable(0xD3, std::vector<unsigned char>(254, 0xAB));
  stream.insert(stream.end(), big.begin(), big.end());
  const std::string expected = "VAR F3 29 00 BC E0 11 05 09 01 01 00 81 | ACK | FIXED 40 | VAR D3 " +
                               hexString(std::vector<unsigned char>(254, 0xAB));
  // The stream is 18 + 1 + 4 + 261 = 284 octets long. Piece sizes from 1 to 284 put a cut at every
  // position, including inside headers and before checksums.
  for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
    ASSERT_EQ(describe(parseAll(stream, chunk)), expected) << "chunk " << chunk;
  }
}

TEST(FT12Frame, SkipsBrokenInputAndKeepsTheFrameThatFollows) {
  // Here F3 + 29 + 00 = 11C, so 1C is the valid checksum; most cases below are this frame with one
  // octet changed.
  const std::string good = "68 03 03 68 F3 29 00 1C 16";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"garbage", "FF 00 13 37"},
      {"bad checksum", "68 03 03 68 F3 29 00 1D 16"},
      {"bad end", "68 03 03 68 F3 29 00 1C 17"},
      {"lengths differ", "68 03 04 68 F3 29 00 1C 16"},
      {"second start missing", "68 03 03 69 F3 29 00 1C 16"},
      {"length zero", "68 00 00 68 16"},
      {"fixed frame broken", "10 40 41 16"},
      // A frame cut short inside what it claims waits for the quiet line
      // (StaleFrameIsGivenUpWhenTheLineGoesQuiet).
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<unsigned char> stream = hexBytes(c.second + " " + good);
    for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(4)}) {
      // The exact match also proves that the broken part yields no item of its own.
      EXPECT_EQ(describe(parseAll(stream, chunk)), "VAR F3 29 00") << "chunk " << chunk;
    }
  }
}

TEST(FT12Frame, StaleFrameIsGivenUpWhenTheLineGoesQuiet) {
  ft12::Parser parser;
  std::vector<ft12::Item> items;
  const ft12::Parser::Sink sink = [&](const ft12::Item& i) { items.push_back(i); };
  // A long frame cut short, then a short one inside what it claimed.
  const std::vector<unsigned char> bytes = hexBytes("68 FF FF 68 F3 00 68 03 03 68 F3 29 00 1C 16");
  parser.feed(bytes.data(), bytes.size(), sink);
  // The first header claims 255 octets but only 11 follow it, so the parser must keep waiting, and
  // the complete short frame inside counts as its data for now.
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(parser.hasPartialFrame());
  // Giving up the long frame must rescan the octets already held, since the short frame is not
  // sent again.
  parser.flushStale(sink);
  EXPECT_EQ(describe(items), "VAR F3 29 00");
  EXPECT_FALSE(parser.hasPartialFrame());
  EXPECT_GT(parser.skippedOctets(), 0u);
}
