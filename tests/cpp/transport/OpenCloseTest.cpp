// Opening and closing the line against the simulated transceiver.
#include "PortFixture.h"
#include "support/LineSettingsProbe.h"
#include "zadode/access/AccessPortException.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace transporttest;
using zadode::access::FT12_SerialPort;

TEST_F(PortFixture, OpenResetsTheLinkWritesTheLinkLayerAndHoldsTheAddresses) {
  openPort();
  EXPECT_EQ(events.values(), (std::vector<unsigned long>{1, 2}));
  EXPECT_EQ(port->getSerialDeviceName(), sim.slavePath());

  // The FT1.2 reset first, then cEMI local device management, the first
  // data frame with control field 73.
  std::vector<simtest::SimFrame> fixed = sim.frames("host", "fixed");
  ASSERT_FALSE(fixed.empty());
  EXPECT_EQ(hexString(fixed.front().bytes), "10 40 40 16");
  std::vector<simtest::SimFrame> data = sim.frames("host", "data");
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data[0].ctrl, 0x73);
  EXPECT_EQ(data[1].ctrl, 0x53);
  std::vector<Bytes> sent = sim.hostCemi();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(hexString(sent[0]), "F6 00 08 01 34 10 01 00");  // communication mode: link layer
  EXPECT_EQ(hexString(sent[1]), "FC 00 08 01 34 10 01");     // read back
  EXPECT_EQ(hexString(sent[2]), "FC 00 00 01 39 10 01");     // subnet address
  EXPECT_EQ(hexString(sent[3]), "FC 00 00 01 3A 10 01");     // device address

  // Held values answer without another exchange.
  const std::size_t before = sim.hostCemi().size();
  EXPECT_EQ(port->getLayer(), 1u);
  EXPECT_EQ(port->getIndividualAddress(), 0x11FEu);
  EXPECT_EQ(port->getRfDomainAddress(), hexBytes("00 00 DE AD 00 01"));
  EXPECT_EQ(port->getSupportedLayers(), 1u);
  EXPECT_EQ(sim.hostCemi().size(), before);
  std::vector<unsigned char> property;
  ASSERT_TRUE(port->getProperty("knx.rf_domain_address", property));
  EXPECT_EQ(property, hexBytes("00 00 DE AD 00 01"));

  std::optional<termios> settings = simtest::lastLineSettings(sim.slavePath());
  ASSERT_TRUE(settings.has_value());
  std::string why;
  EXPECT_TRUE(simtest::is19200_8E1_raw(*settings, &why)) << why;
  EXPECT_TRUE(sim.errors().empty());
}

TEST_F(PortFixture, SecondOpenKeepsTheOpenDeviceAndCloseRaisesClosingAndClosed) {
  openPort();
  port->open("/dev/does-not-exist");
  EXPECT_TRUE(port->isOpen());
  EXPECT_EQ(port->getSerialDeviceName(), sim.slavePath());
  port->close();
  EXPECT_FALSE(port->isOpen());
  port->close();
  EXPECT_EQ(events.waitFor(4), (std::vector<unsigned long>{1, 2, 3, 4}));
  // Held values survive the close; a new open works.
  EXPECT_EQ(port->getIndividualAddress(), 0x11FEu);
  port->open(sim.slavePath());
  EXPECT_TRUE(port->isOpen());
  EXPECT_EQ(events.waitFor(6), (std::vector<unsigned long>{1, 2, 3, 4, 1, 2}));
}

TEST_F(PortFixture, FailedOpenRaisesOpeningAndErrorAndKeepsTheName) {
  EXPECT_THROW(port->open("/dev/does-not-exist"), Poco::FileException);
  EXPECT_FALSE(port->isOpen());
  EXPECT_EQ(port->getSerialDeviceName(), "/dev/does-not-exist");
  EXPECT_EQ(events.waitFor(2), (std::vector<unsigned long>{1, 0}));
  EXPECT_EQ(port->getLastErrorCode(), 4096);
  EXPECT_NE(port->getLastErrorText().find("Cannot open file"), std::string::npos);
}

TEST_F(PortFixture, SilentTransceiverFailsTheOpenWithATimeout) {
  // A line on which nobody answers: a pty whose other side never reads.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  EXPECT_THROW(port->open(slave), Poco::TimeoutException);
  EXPECT_FALSE(port->isOpen());
  EXPECT_EQ(events.waitFor(2), (std::vector<unsigned long>{1, 0}));
  EXPECT_EQ(port->getLastErrorCode(), 4096);
  // Four resets went out.
  unsigned char written[64];
  const ssize_t n = ::read(master, written, sizeof written);
  EXPECT_EQ(hexString(Bytes(written, written + std::max<ssize_t>(n, 0))),
            "10 40 40 16 10 40 40 16 10 40 40 16 10 40 40 16");
  ::close(master);
}

TEST(PortWithoutLine, BeforeAnyProtocolIsChosenReadsAndWritesAreRefused) {
  FT12_SerialPort port(false);
  EXPECT_EQ(port.getSupportedLayers(), 1u);
  for (auto call : std::vector<std::function<void()>>{
           [&] { port.getMaskVersion(); },
           [&] { port.getIndividualAddress(); },
           [&] { port.getSerialNumber(); },
           [&] { port.getRfDomainAddress(); },
           [&] { port.setLayer(1); },
           [&] { port.setIndividualAddress(0x1101); },
           [&] { port.setSerialNumber(hexBytes("00 01 02 03 04 05")); },
           [&] { port.setRfDomainAddress(hexBytes("00 01 02 03 04 05")); },
       }) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const zadode::access::ProtocolNotSupportedException& e) {
      EXPECT_EQ(e.code(), 4100);
      EXPECT_EQ(e.displayText(),
                "The protocol is not supported.: Set a valid protocol, before call the local device manager.");
    }
  }
  // A layer read chooses the protocol; on the closed line it then fails.
  try {
    port.getLayer();
    ADD_FAILURE() << "no exception";
  } catch (const Poco::IllegalStateException& e) {
    EXPECT_EQ(e.displayText(), "Illegal state: Port is not open");
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_THROW(port.getMaskVersion(), Poco::IllegalStateException);
  EXPECT_EQ(port.getLastErrorCode(), 4096);
  // A failed setLayer leaves no layer held: getLayer asks again instead of
  // answering a layer 0 that the transceiver never had.
  EXPECT_THROW(port.setLayer(1), Poco::IllegalStateException);
  EXPECT_THROW(port.getLayer(), Poco::IllegalStateException);
}
