// Local device management exchanges against the receive path, close and
// each other: which confirmation answers which request, what the receive
// thread may wait for, what a re-open reads, and what is recorded as the
// port's last error.
#include "PortFixture.h"
#include "zadode/access/AccessPortException.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>

#include <algorithm>
#include <functional>
#include <thread>

using namespace transporttest;
using zadode::access::InvalidTelegramException;

namespace {
// Runs `action` on a thread of its own as soon as the host has written a
// cEMI message that starts with `match` (after the sim's `since` mark), while
// the test thread is inside the port call that wrote it.
class WhenSent {
 public:
  WhenSent(simtest::SimTransceiver& sim, std::string match, std::size_t since, std::function<void()> action)
      : m_thread([&sim, match, since, action] {
          sim.waitHostCemi(match, 10.0, since);
          action();
        }) {}
  ~WhenSent() { m_thread.join(); }

 private:
  std::thread m_thread;
};

void failWithDelay(simtest::SimTransceiver& sim, int iot, int pid, double delayS) {
  Poco::JSON::Object o;
  o.set("cmd", "fail_prop");
  o.set("iot", iot);
  o.set("pid", pid);
  o.set("op", "read");
  o.set("mode", "delay");
  o.set("delay", delayS);
  o.set("count", 1);
  sim.call(o);
}

class LineCapture : public Poco::Channel {
 public:
  void log(const Poco::Message& msg) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(msg.getText());
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

const char* const kSerialNumberRead = "FC 00 00 01 0B 10 01";
}  // namespace

TEST_F(PortFixture, ConfirmationOfAnotherRequestFailsTheReadAtOnceWith4118) {
  openPort();
  // Each confirmation differs from the serial-number read in one field.
  for (const char* other : {
           "FB 00 00 01 39 10 01 11",                    // another property
           "FB 00 08 01 0B 10 01 00 FA 01 02 03 04",     // another object type
           "FB 00 00 02 0B 10 01 00 FA 01 02 03 04",     // another instance
           "FB 00 00 01 0B 10 02 00 FA 01 02 03 04",     // another start index
           "FB 00 00 01 0B 20 01 00 FA 01 02 03 04 05 06",  // another count
       }) {
    SCOPED_TRACE(other);
    sim.failProperty(0, 11, "read", "silent", 0, 1);
    const std::size_t since = sim.mark();
    WhenSent answer(sim, kSerialNumberRead, since, [&] { sim.inject(other); });
    try {
      port->getSerialNumber();
      ADD_FAILURE() << "no exception";
    } catch (const InvalidTelegramException& e) {
      EXPECT_EQ(e.code(), 4118);
      EXPECT_EQ(e.displayText(), "Invalid Telegram.");
    }
  }
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04"));
}

TEST_F(PortFixture, LateConfirmationOfATimedOutReadIsNotTheAnswerToTheNextOne) {
  openPort();
  // The first read's confirmation comes a second after its time-out, with
  // the value of that moment; the transceiver answers in order, so its
  // answers to the next requests come after it.
  failWithDelay(sim, 0, 11, 4.0);
  EXPECT_THROW(port->getSerialNumber(), Poco::TimeoutException);
  sim.setProperty(0, 11, "00 FA 0A 0B 0C 0D");
  failWithDelay(sim, 0, 83, 1.5);
  failWithDelay(sim, 0, 11, 1.0);
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 0A 0B 0C 0D"));
  EXPECT_EQ(port->getLastErrorCode(), 0);
}

TEST_F(PortFixture, RadioFrameDuringADomainAddressReadDoesNotStallTheReceiveThread) {
  // A transceiver with the alternative domain property whose media types do
  // not say KNX RF: open reads no domain address, a later get reads PID 70.
  sim.setProperty(8, 51, "00 02");
  sim.setProperty(0, 83, "20 F0");
  sim.deleteProperty(0, 82);
  sim.setProperty(0, 70, "00 00 00 00 BE EF");
  openPort();
  EXPECT_EQ(port->getMaskVersion(), 0x20F0u);
  failWithDelay(sim, 0, 70, 0.5);
  const std::size_t since = sim.mark();
  {
    WhenSent radio(sim, "FC 00 00 01 46", since,
                   [&] { sim.inject("29 0A 02 08 02 00 00 0B AD 00 02 00 BC E0 11 05 09 01 01 00 81"); });
    EXPECT_EQ(port->getRfDomainAddress(), hexBytes("00 00 00 00 BE EF"));
  }
  sim.inject(kGroupWriteInd);
  EXPECT_EQ(received.waitFor(2), (std::vector<Bytes>{hexBytes("29 0A 02 08 02 00 00 0B AD 00 02 00 BC E0 11 05 09 "
                                                              "01 01 00 81"),
                                                     hexBytes(kGroupWriteInd)}));
}

TEST_F(PortFixture, ReopenKeepsTheHeldAddressesWithoutReadingThemAgain) {
  openPort();
  port->close();
  // Reads of the addresses would fail now; a re-open does not need them.
  for (int pid : {57, 58, 82}) sim.failProperty(0, pid, "read", "silent");
  const std::size_t since = sim.mark();
  port->open(sim.slavePath());
  EXPECT_TRUE(port->isOpen());
  EXPECT_EQ(port->getIndividualAddress(), 0x11FEu);
  EXPECT_EQ(port->getRfDomainAddress(), hexBytes("00 00 DE AD 00 01"));
  for (const Bytes& cemi : sim.hostCemi("FC 00 00 01", since)) {
    EXPECT_TRUE(cemi[4] != 57 && cemi[4] != 58 && cemi[4] != 82) << hexString(cemi);
  }
}

TEST_F(PortFixture, CloseEndsAPendingExchangeAtOnce) {
  openPort();
  sim.failProperty(0, 11, "read", "silent", 0, 1);
  const std::size_t since = sim.mark();
  {
    WhenSent closing(sim, kSerialNumberRead, since, [&] { port->close(); });
    try {
      port->getSerialNumber();
      ADD_FAILURE() << "no exception";
    } catch (const Poco::IllegalStateException& e) {
      EXPECT_EQ(e.displayText(), "Illegal state: Port is not open");  // not the 3 s "Timeout"
    }
  }
  // The communication-mode thread's exchange after a transceiver reset ends
  // the same way when the line closes under it.
  Poco::AutoPtr<LineCapture> capture(new LineCapture);
  Poco::Logger& logger = Poco::Logger::get("zadode.access.KnxPort");
  logger.setChannel(capture);
  logger.setLevel(Poco::Message::PRIO_ERROR);
  port->open(sim.slavePath());
  sim.failProperty(8, 52, "write", "silent", 0, 1);
  const std::size_t before = sim.mark();
  sim.call("{\"cmd\":\"reset\"}");
  sim.waitHostCemi("F6 00 08 01 34", 10.0, before);
  port->close();  // joins the communication-mode thread
  logger.setChannel(nullptr);
  EXPECT_EQ(capture->lines(), (std::vector<std::string>{"Communication mode not written again after a transceiver "
                                                        "reset: Illegal state: Port is not open"}));
}

TEST_F(PortFixture, OnlyTransmissionFailuresAndSetLayerRecordTheLastError) {
  openPort();
  events.clear();
  // Refused before anything is sent, timed out, or answered by an invalid
  // confirmation: the caller learns of it, the port records nothing.
  EXPECT_THROW(port->setIndividualAddress(0x10000), zadode::access::WriteLocalDeviceManagementException);
  sim.failProperty(0, 11, "read", "silent", 0, 1);
  EXPECT_THROW(port->getSerialNumber(), Poco::TimeoutException);
  sim.setProperty(0, 11, "00 FA 01 02 03");
  EXPECT_THROW(port->getSerialNumber(), InvalidTelegramException);
  EXPECT_EQ(port->getLastErrorCode(), 0);
  // A refused layer is recorded, and so is a read on the closed line (the
  // transmission failed).
  EXPECT_THROW(port->setLayer(2), zadode::access::LayerNotSupportedException);
  EXPECT_EQ(port->getLastErrorCode(), 4101);
  port->close();
  EXPECT_THROW(port->getSerialNumber(), Poco::IllegalStateException);
  EXPECT_EQ(port->getLastErrorCode(), 4096);
  EXPECT_EQ(port->getLastErrorText(), "Illegal state: Port is not open");
  EXPECT_EQ(events.waitFor(4), (std::vector<unsigned long>{0, 3, 4, 0}));

  // Before open nothing is sent and nothing recorded.
  zadode::access::FT12_SerialPort fresh(false);
  EXPECT_THROW(fresh.getIndividualAddress(), zadode::access::ProtocolNotSupportedException);
  EXPECT_THROW(fresh.setSerialNumber(hexBytes("00 01 02 03 04 05")), zadode::access::ProtocolNotSupportedException);
  EXPECT_EQ(fresh.getLastErrorCode(), 0);
}

TEST(PortMediaTypes, WithoutMediaTypesTheMaskVersionSaysWhetherTheDomainAddressIsRead) {
  struct Case {
    const char* mask;
    bool rf;
  };
  for (const Case& c : {Case{"20 10", true}, Case{"07 01", false}}) {
    SCOPED_TRACE(c.mask);
    simtest::SimTransceiver sim;
    sim.deleteProperty(8, 51);  // media types not readable
    sim.setProperty(0, 83, c.mask);
    zadode::access::FT12_SerialPort port(false);
    port.open(sim.slavePath());
    const std::vector<Bytes> reads = sim.hostCemi("FC");
    EXPECT_NE(std::find(reads.begin(), reads.end(), hexBytes("FC 00 00 01 53 10 01")), reads.end());
    const bool domainRead = std::find(reads.begin(), reads.end(), hexBytes("FC 00 00 01 52 10 01")) != reads.end();
    EXPECT_EQ(domainRead, c.rf);
    std::vector<unsigned char> held;
    EXPECT_EQ(port.getProperty(zadode::access::KnxPort::PropertyRfDomainAddress, held), c.rf);
  }
}
