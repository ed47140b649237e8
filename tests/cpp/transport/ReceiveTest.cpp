// The receive path: RF domain filter, repeats, resynchronisation, the
// transceiver's own reset and the line going away.
#include "PortFixture.h"
#include "zadode/access/AccessPortException.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"

#include <Poco/JSON/Array.h>

#include <functional>

using namespace transporttest;

namespace {
// A KNX RF L_Data.ind from 1.1.5 to 1/1/1 whose RF additional information
// carries `field`; ctrl1 BC for a domain frame, AC for a system broadcast.
std::string rfIndication(const std::string& ctrl1, const std::string& field, const std::string& value) {
  return "29 0A 02 08 02 " + field + " 00 " + ctrl1 + " E0 11 05 09 01 01 00 " + value;
}

// FT1.2 variable frame written by hand (independent of the port's codec).
std::string ft12Frame(unsigned char control, const std::string& cemiHex) {
  Bytes data = hexBytes(cemiHex);
  unsigned int sum = control;
  for (unsigned char b : data) sum += b;
  const unsigned char length = static_cast<unsigned char>(data.size() + 1);
  Bytes frame;
  frame.reserve(data.size() + 7);
  for (unsigned char b : {static_cast<unsigned char>(0x68), length, length, static_cast<unsigned char>(0x68), control})
    frame.push_back(b);
  for (unsigned char b : data) frame.push_back(b);
  frame.push_back(static_cast<unsigned char>(sum & 0xFF));
  frame.push_back(0x16);
  return hexString(frame);
}

const char* const kMarker = "29 00 BC E0 11 05 09 07 01 00 80";
}  // namespace

TEST_F(PortFixture, DomainFilterPassesSystemBroadcastsAndTheOwnDomainOnly) {
  openPort();
  const std::string own = "00 00 DE AD 00 01";
  const std::string other = "00 00 0B AD 00 02";
  const std::vector<std::string> sent = {
      rfIndication("BC", own, "81"),                   // own domain: passes
      rfIndication("BC", other, "82"),                 // another domain: dropped
      rfIndication("AC", "00 FA 01 02 03 04", "83"),  // system broadcast: passes
      "29 00 BC E0 11 05 09 01 01 00 84",              // no RF information: passes
      // L claims more octets than the frame carries: the filter cannot read
      // it, so it is dropped, whichever domain it names.
      "29 0A 02 08 02 00 00 0B AD 00 02 00 BC E0 11 05 09 01 05 00 87",
      "29 0A 02 08 02 00 00 DE AD 00 01 00 BC E0 11 05 09 01 05 00 88",
  };
  for (const auto& s : sent) sim.inject(s);
  sim.inject(kMarker);
  std::vector<Bytes> got = received.waitFor(4);
  EXPECT_EQ(got, (std::vector<Bytes>{hexBytes(sent[0]), hexBytes(sent[2]), hexBytes(sent[3]), hexBytes(kMarker)}));

  // A new domain address is used from the next frame on.
  port->setRfDomainAddress(hexBytes(other));
  received.clear();
  sim.inject(rfIndication("BC", own, "85"));
  sim.inject(rfIndication("BC", other, "86"));
  sim.inject(kMarker);
  EXPECT_EQ(received.waitFor(2), (std::vector<Bytes>{hexBytes(rfIndication("BC", other, "86")), hexBytes(kMarker)}));
}

TEST_F(PortFixture, RepeatsAreDroppedAndGarbageSplitAndCutFramesLoseNothingThatFollows) {
  openPort();
  const std::string a = "29 00 BC E0 11 05 09 01 01 00 81";
  const std::string b = "29 00 BC E0 11 05 09 01 01 00 82";
  const std::string c = "29 00 BC E0 11 05 09 01 01 00 83";
  const std::string d = "29 00 BC E0 11 05 09 01 01 00 84";
  const std::string e = "29 00 BC E0 11 05 09 01 01 00 85";
  sim.raw(ft12Frame(0xF3, a));
  sim.raw(ft12Frame(0xF3, a));  // a repeat: acknowledged and dropped
  sim.raw(ft12Frame(0xD3, a));  // same content, new frame-count bit: a new frame
  // Garbage, a bad checksum and a frame cut short before valid frames.
  sim.raw("FF 00 13 68 05");
  std::string bad = ft12Frame(0xF3, b);
  bad[bad.size() - 4] = bad[bad.size() - 4] == '0' ? '1' : '0';
  sim.raw(bad + " " + ft12Frame(0xF3, b));
  sim.raw("68 0C 0C 68 D3 29 00 " + ft12Frame(0xD3, c));
  // A frame in pieces.
  Poco::JSON::Object split;
  split.set("cmd", "raw");
  split.set("bytes", ft12Frame(0xF3, d));
  Poco::JSON::Array chunks;
  for (int n : {1, 3, 2, 5, 6}) chunks.add(n);
  split.set("chunks", chunks);
  split.set("gap", 0.02);
  sim.call(split);
  // A frame cut short with nothing after it for a while.
  sim.raw("68 0C 0C 68 F3 29");
  sim.inject(e);
  std::vector<Bytes> got = received.waitFor(6);
  EXPECT_EQ(got, (std::vector<Bytes>{hexBytes(a), hexBytes(a), hexBytes(b), hexBytes(c), hexBytes(d), hexBytes(e)}));
  // Every valid frame was acknowledged.
  EXPECT_GE(sim.frames("host", "ack").size(), 7u);
}

TEST_F(PortFixture, ResetFromTheTransceiverWritesTheCommunicationModeAgain) {
  openPort();
  const std::size_t since = sim.mark();
  sim.setProperty(8, 52, "01");  // the reset left the transceiver in another mode
  sim.call("{\"cmd\":\"reset\"}");
  sim.waitHostCemi("F6 00 08 01 34 10 01 00", 5.0, since);
  sim.waitHostCemi("FC 00 08 01 34", 5.0, since);
  // Both frame-count bits start again: frames flow both ways.
  sim.inject(kMarker);
  EXPECT_EQ(received.waitFor(1), (std::vector<Bytes>{hexBytes(kMarker)}));
  port->send(telegram(kGroupWriteReq));
  std::vector<simtest::SimFrame> fixed = sim.frames("host", "ack", "", since);
  EXPECT_FALSE(fixed.empty());
  EXPECT_TRUE(sim.errors().empty());
}

// A reset that comes while the port is still writing the communication mode
// again after the one before (here: its read-back is answered a second late)
// is not lost: the mode is written once more.
TEST_F(PortFixture, ResetDuringTheCommunicationModeRestoreWritesTheModeOnceMore) {
  openPort();
  Poco::JSON::Object late;
  late.set("cmd", "fail_prop");
  late.set("iot", 8);   // cEMI server object
  late.set("pid", 52);  // communication mode
  late.set("op", "read");
  late.set("mode", "delay");
  late.set("delay", 1.0);
  late.set("count", 1);
  sim.call(late);
  const std::size_t first = sim.mark();
  sim.setProperty(8, 52, "01");  // each reset leaves the transceiver in another mode
  sim.call("{\"cmd\":\"reset\"}");
  sim.waitHostCemi("FC 00 08 01 34", 5.0, first);  // the read-back, still unanswered
  const std::size_t second = sim.mark();
  sim.setProperty(8, 52, "01");
  sim.call("{\"cmd\":\"reset\"}");
  sim.waitHostCemi("F6 00 08 01 34 10 01 00", 10.0, second);
  sim.waitFrames("sim", "data", "F5 00 08 01 34", 1, 10.0, second);  // answered once stored
  EXPECT_EQ(sim.property(8, 52), "00");
}

// After the transceiver's reset the next new frame carries frame-count bit
// 1: a frame with bit 0 and the content of the last L_Data frame taken is
// that frame's repetition (its acknowledgement came too late for the
// transceiver) and is dropped, whether it comes right after the reset or
// behind the transceiver's answers to the communication-mode write that the
// reset starts; a frame with bit 1 is new, whatever its content.
TEST_F(PortFixture, RepetitionOfTheLastFrameAfterATransceiverResetIsDropped) {
  openPort();
  const std::string a = "29 00 BC E0 11 05 09 01 01 00 81";
  const std::string b = "29 00 BC E0 11 05 09 01 01 00 82";
  const std::string c = "29 00 BC E0 11 05 09 01 01 00 83";
  for (const bool behindTheAnswers : {false, true}) {
    SCOPED_TRACE(behindTheAnswers ? "behind the answers" : "right after the reset");
    received.clear();
    // The transceiver's reset and the frames that follow it; for the second
    // order the transceiver's answer to the port's read-back of the
    // communication mode is taken first. Either way the next reset comes
    // once that answer is in (a reset during the write is not the case here).
    const auto afterReset = [&](const std::function<void()>& frames) {
      const std::size_t since = sim.mark();
      sim.call("{\"cmd\":\"reset\"}");
      if (behindTheAnswers) sim.waitFrames("sim", "data", "FB 00 08 01 34", 1, 10.0, since);
      frames();
      if (!behindTheAnswers) sim.waitFrames("sim", "data", "FB 00 08 01 34", 1, 10.0, since);
    };
    sim.raw(ft12Frame(0xF3, a));
    sim.raw(ft12Frame(0xD3, b));
    afterReset([&] {
      sim.raw(ft12Frame(0xD3, b));  // b again, as before the reset: a repetition
      sim.raw(ft12Frame(0xF3, c));  // a new frame: b is no longer looked for
    });
    afterReset([&] { sim.raw(ft12Frame(0xF3, c)); });  // bit 1 after a reset: a new frame
    sim.inject(kMarker);
    EXPECT_EQ(received.waitFor(5), (std::vector<Bytes>{hexBytes(a), hexBytes(b), hexBytes(c), hexBytes(c),
                                                       hexBytes(kMarker)}));
  }
  EXPECT_TRUE(sim.errors().empty());
}

TEST_F(PortFixture, LineClosedUnderTheRunningPortEndsItCleanly) {
  openPort();
  sim.closeLine();
  std::vector<unsigned long> seen = events.waitFor(3);
  EXPECT_EQ(seen, (std::vector<unsigned long>{1, 2, 0}));
  EXPECT_FALSE(port->isOpen());
  EXPECT_EQ(port->getLastErrorText(), "zadodeAccess exception: Serial line lost");
  try {
    port->send(telegram(kGroupWriteReq));
    ADD_FAILURE() << "no exception";
  } catch (const zadode::access::AccessPortException& e) {
    EXPECT_EQ(e.displayText(), "zadodeAccess exception: Serial line lost");
  }
  port->close();
  const std::string slave = sim.call("{\"cmd\":\"reopen\"}")->getValue<std::string>("slave");
  port->open(slave);
  EXPECT_TRUE(port->isOpen());
  port->send(telegram(kGroupWriteReq));
  EXPECT_EQ(port->getSerialDeviceName(), slave);
}

TEST_F(PortFixture, PrivateQueueKeepsAtMost255PacketsWhileTheSignalsSeeAll) {
  openPort();
  zadode::connector::ScopedQueueConnectorRxQueue queue(*port);
  Poco::JSON::Object inject;
  inject.set("cmd", "inject");
  inject.set("cemi", kMarker);
  inject.set("count", 300);
  sim.call(inject);
  EXPECT_EQ(received.waitFor(300, 20.0).size(), 300u);
  EXPECT_EQ(queue.size(), 255u);
  EXPECT_TRUE(queue.tryGetPacket());
  EXPECT_EQ(queue.size(), 254u);
  queue.clear();
  EXPECT_FALSE(queue.waitForPacket(10));
}
