// Held values of the transceiver and cEMI local device management.
#include "PortFixture.h"
#include "zadode/access/AccessPortException.h"
#include "zadode/knx/MaskVersion.h"

#include <functional>

using namespace transporttest;
using zadode::access::InvalidTelegramException;
using zadode::access::LayerNotSupportedException;
using zadode::access::WriteLocalDeviceManagementException;

// Follows values from a first get through a set to a later get. sim.mark() notes a place in the
// record of host messages, and hostCemi("", since) returns what came after it, the empty prefix
// matching every message.
TEST_F(PortFixture, ValuesAreWrittenReadBackAndHeld) {
  openPort();
  // The serial number is read by the first get only.
  std::size_t since = sim.mark();
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04"));
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04"));
  // Two gets, one request: FC is a property read, then object type 00 00, instance 01, property 0B
  // (11), and 10 01 for one element from index 1.
  EXPECT_EQ(sim.hostCemi("", since), (std::vector<Bytes>{hexBytes("FC 00 00 01 0B 10 01")}));

  since = sim.mark();
  port->setIndividualAddress(0x1105);
  // The address travels as two one-byte properties: 0x1105 puts 11 into property 57 (0x39) and 05
  // into property 58 (0x3A). Both writes (F6) go out before the first read back (FC), and this
  // order is part of the check.
  EXPECT_EQ(sim.hostCemi("", since),
            (std::vector<Bytes>{hexBytes("F6 00 00 01 39 10 01 11"), hexBytes("F6 00 00 01 3A 10 01 05"),
                                hexBytes("FC 00 00 01 39 10 01"), hexBytes("FC 00 00 01 3A 10 01")}));
  port->setSerialNumber(hexBytes("00 C5 01 02 03 04"));
  port->setRfDomainAddress(hexBytes("00 FA 12 34 56 78"));
  port->setLayer(1);
  since = sim.mark();
  EXPECT_EQ(port->getIndividualAddress(), 0x1105u);
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 C5 01 02 03 04"));
  EXPECT_EQ(port->getRfDomainAddress(), hexBytes("00 FA 12 34 56 78"));
  EXPECT_EQ(port->getLayer(), 1u);
  EXPECT_TRUE(sim.hostCemi("", since).empty());
  EXPECT_EQ(sim.property(0, 82), "00 FA 12 34 56 78");
  // Open has not read the mask version of this transceiver, so this get sends a request and must
  // stay below the check for an empty record.
  EXPECT_EQ(port->getMaskVersion(), 0x2010u);
  EXPECT_EQ(port->getMaskVersionString(), "RF Bi directional");
  EXPECT_EQ(port->getLastErrorCode(), 0);
}

TEST_F(PortFixture, WriteThatDoesNotReadBackFailsWith4104AndKeepsTheHeldValue) {
  openPort();
  const std::vector<unsigned char> domain = port->getRfDomainAddress();
  struct Case {
    int pid;
    const char* message;
    std::function<void()> set;
    std::function<void()> check;
  };
  // The lambdas hold references to locals and run in the loop below, while those still live. The
  // layer row comes last because the 4104 it leaves as last error could upset the 0 that the other
  // rows expect.
  const std::vector<Case> cases = {
      {57, "Individual address was not written", [&] { port->setIndividualAddress(0x2201); },
       [&] { EXPECT_EQ(port->getIndividualAddress(), 0x11FEu); }},
      {11, "Serial number was not written", [&] { port->setSerialNumber(hexBytes("01 02 03 04 05 06")); },
       [&] { EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04")); }},
      {82, "Rf domain address was not written", [&] { port->setRfDomainAddress(hexBytes("01 02 03 04 05 06")); },
       [&] { EXPECT_EQ(port->getRfDomainAddress(), domain); }},
      {52, "Layer was not written", [&] { port->setLayer(1); }, [&] { EXPECT_EQ(port->getLayer(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    sim.failProperty(c.pid == 52 ? 8 : 0, c.pid, "write", "ignore");
    // Open wrote 00 here, which is also what setLayer(1) writes, so an ignored write would still
    // read back as 00 and pass. With 01 in place the read back differs.
    if (c.pid == 52) sim.setProperty(8, 52, "01");  // the transceiver stays in busmonitor mode
    try {
      c.set();
      ADD_FAILURE() << "no exception";
    } catch (const WriteLocalDeviceManagementException& e) {
      EXPECT_EQ(e.code(), 4104);
      EXPECT_EQ(e.displayText(), std::string("Write local device management falied.: ") + c.message);
    }
    sim.failProperty(c.pid == 52 ? 8 : 0, c.pid, "write", "off");
    c.check();
    // Only setLayer records its failure as the port's last error.
    EXPECT_EQ(port->getLastErrorCode(), c.pid == 52 ? 4104 : 0);
  }
  // An address beyond 16 bits is refused before anything is sent.
  const std::size_t since = sim.mark();
  EXPECT_THROW(port->setIndividualAddress(0x10000), WriteLocalDeviceManagementException);
  EXPECT_TRUE(sim.hostCemi("", since).empty());
}

TEST_F(PortFixture, LayersOtherThanTheLinkLayerAreRefusedWithoutSending) {
  openPort();
  // Drops the two events of the open, which openPort has waited for, so that the four refusals
  // alone make up the events counted at the end.
  events.clear();
  const std::size_t since = sim.mark();
  struct Case {
    unsigned int layer;
    const char* text;
  };
  // A refused layer is appended to the text as an unsigned decimal, so the largest value reads
  // 4294967295 and not -1; layer 0 gets no suffix.
  for (const Case& c : {Case{2, "The layer is not supported.: 2"}, Case{4, "The layer is not supported.: 4"},
                        Case{4294967295u, "The layer is not supported.: 4294967295"},
                        Case{0, "The layer is not supported."}}) {
    try {
      port->setLayer(c.layer);
      ADD_FAILURE() << "no exception for " << c.layer;
    } catch (const LayerNotSupportedException& e) {
      EXPECT_EQ(e.code(), 4101);
      EXPECT_EQ(e.displayText(), c.text);
    }
    EXPECT_EQ(port->getLayer(), 1u);
  }
  EXPECT_TRUE(sim.hostCemi("", since).empty());
  EXPECT_EQ(events.waitFor(4), (std::vector<unsigned long>{0, 0, 0, 0}));
}

TEST_F(PortFixture, NegativeSilentAndMismatchedConfirmationsFailTheRead) {
  openPort();
  // One read is answered with error 7, whose text is Void DP; the fault is then used up, so the
  // mask version get near the end succeeds.
  sim.failProperty(0, 83, "read", "negative", 7, 1);
  try {
    port->getMaskVersion();
    ADD_FAILURE() << "no exception";
  } catch (const InvalidTelegramException& e) {
    EXPECT_EQ(e.code(), 4118);
    EXPECT_EQ(e.displayText(), "Invalid Telegram.: Negative response: Void DP");
  }
  // A serial number of another length does not match the request.
  sim.setProperty(0, 11, "00 FA 01 02 03");
  try {
    port->getSerialNumber();
    ADD_FAILURE() << "no exception";
  } catch (const InvalidTelegramException& e) {
    EXPECT_EQ(e.displayText(), "Invalid Telegram.");
  }
  sim.setProperty(0, 11, "00 FA 01 02 03 04");
  sim.failProperty(0, 11, "read", "silent", 0, 1);
  try {
    port->getSerialNumber();
    ADD_FAILURE() << "no exception";
  } catch (const Poco::TimeoutException& e) {
    EXPECT_EQ(e.displayText(), "Timeout");
    EXPECT_EQ(e.code(), 0);
  }
  // Time-outs and invalid confirmations reach the caller alone.
  EXPECT_EQ(port->getLastErrorCode(), 0);
  EXPECT_EQ(events.values(), (std::vector<unsigned long>{1, 2}));
  // Nothing was held by the failures.
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04"));
  EXPECT_EQ(port->getMaskVersion(), 0x2010u);
  // After close the held values still answer; other reads and writes fail.
  port->close();
  // The get just before close filled this value, and open had read the address, so both outlive
  // the line. The write needs an exchange, fails on the closed line and leaves the held address as
  // it was.
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04"));
  EXPECT_THROW(port->setIndividualAddress(0x1101), Poco::IllegalStateException);
  EXPECT_EQ(port->getIndividualAddress(), 0x11FEu);
}

TEST_F(PortFixture, TransceiverWithTheAlternativeDomainPropertyIsServedThroughIt) {
  // The properties are changed before openPort because open itself may read the domain address;
  // changed later, the held value could hide which property was used.
  sim.setProperty(0, 83, "20 F0");
  sim.deleteProperty(0, 82);
  sim.setProperty(0, 70, "00 00 00 00 BE EF");
  openPort();
  EXPECT_EQ(port->getRfDomainAddress(), hexBytes("00 00 00 00 BE EF"));
  EXPECT_EQ(port->getMaskVersion(), 0x20F0u);
  EXPECT_EQ(port->getMaskVersionString(), "Unknown");
  port->setRfDomainAddress(hexBytes("00 00 00 00 CA FE"));
  EXPECT_EQ(sim.property(0, 70), "00 00 00 00 CA FE");
  EXPECT_EQ(events.values(), (std::vector<unsigned long>{1, 2}));
}

TEST(MaskVersion, DescribesKnownVersionsAndUnknownOnes) {
  using zadode::knx::MaskVersion;
  const std::vector<std::pair<unsigned int, const char*>> table = {
      {0x0010, "Twisted Pair BCU 1.0"}, {0x0025, "Twisted Pair BCU 2.5"},
      {0x0701, "Twisted Pair System 7"}, {0x07B0, "Twisted Pair System B"},
      {0x091A, "Twisted Pair IP Router"}, {0x1900, "Powerline <-> Twisted Pair Media Coupler"},
      {0x2010, "RF Bi directional"}, {0x2300, "RF"}, {0x5705, "IP System 7"},
      {0x20F0, "Unknown"}, {0xFFFF, "Unknown"}};
  // The version printed on a failure is decimal: 0x2010 shows up as 8208.
  for (const auto& row : table) EXPECT_EQ(MaskVersion::getDescription(row.first), row.second) << row.first;
}
