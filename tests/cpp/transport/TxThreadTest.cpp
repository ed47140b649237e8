// The transmit thread: queue order, stop and restart, a full queue.
#include "PortFixture.h"
#include "zadode/access/AccessPortException.h"

#include <chrono>
#include <future>
#include <thread>

using namespace transporttest;

namespace {
std::string groupWrite(int value) {
  Bytes b = hexBytes("11 00 BC E0 00 00 09 01 01 00 00");
  b.back() = static_cast<unsigned char>(value);
  return hexString(b);
}
}  // namespace

TEST_F(PortFixture, QueuedTelegramsLeaveInOrderAndStayQueuedOverAStop) {
  openPort();
  sim.ldataConDefault("positive", 0);
  const std::size_t since = sim.mark();
  port->startTxThread(50);
  port->startTxThread(20);  // a second start only changes the pause
  EXPECT_TRUE(port->isTxThreadRunning());
  for (int v = 0x81; v <= 0x83; ++v) port->send(telegram(groupWrite(v)));
  sim.waitFrames("host", "data", "11", 3, 5.0, since);
  // Local device management goes through the queue as well.
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04"));

  // A long pause: packets wait in the queue, and a stop leaves them there.
  port->startTxThread(60000);
  port->send(telegram(groupWrite(0x84)));
  port->send(telegram(groupWrite(0x85)));
  port->stopTxThread();
  EXPECT_FALSE(port->isTxThreadRunning());
  EXPECT_EQ(port->getTxQueueSize(), 2u);
  // Without the thread the caller sends at once, ahead of the queued ones.
  port->send(telegram(groupWrite(0x86)));
  port->startTxThread(0);
  sim.waitFrames("host", "data", "11", 6, 5.0, since);
  port->stopTxThread();
  std::vector<Bytes> expected;
  for (int v : {0x81, 0x82, 0x83, 0x86, 0x84, 0x85}) expected.push_back(hexBytes(groupWrite(v)));
  EXPECT_EQ(sim.hostCemi("11", since), expected);
  EXPECT_EQ(port->getTxQueueSize(), 0u);
}

TEST_F(PortFixture, FullTransmitQueueRefusesTheSenderAndFailuresStayOnTheThread) {
  // Started before open: every queued telegram fails on the closed line.
  port->startTxThread(0);
  port->send(telegram(kGroupWriteReq));
  EXPECT_EQ(events.waitFor(1), (std::vector<unsigned long>{0}));
  EXPECT_EQ(port->getLastErrorText(), "Illegal state: Port is not open");

  port->stopTxThread();
  port->startTxThread(60000);  // a new thread begins with its pause: nothing leaves
  for (std::size_t i = 0; i < zadode::connector::QueueConnector::QueueCapacity; ++i) port->send(telegram(kGroupWriteReq));
  try {
    port->send(telegram(kGroupWriteReq));
    ADD_FAILURE() << "no exception";
  } catch (const zadode::access::AccessPortException& e) {
    EXPECT_EQ(e.displayText(), "zadodeAccess exception: Transmit queue full");
    EXPECT_EQ(e.code(), 4096);
  }
  EXPECT_EQ(port->getLastErrorText(), "zadodeAccess exception: Transmit queue full");
  port->stopTxThread();
  EXPECT_EQ(port->getTxQueueSize(), zadode::connector::QueueConnector::QueueCapacity);
}

// Local device management through the transmit queue: the 3000 ms wait for a
// confirmation counts from the request's transmission, so a read behind a
// queued telegram at a pause of 2 s (it leaves 4 s after it was queued) is
// answered.
TEST_F(PortFixture, LocalManagementBehindAPauseWaitsFromItsTransmission) {
  openPort();
  sim.ldataConDefault("positive", 0);
  const std::size_t since = sim.mark();
  port->startTxThread(2000);
  port->send(telegram(kGroupWriteReq));
  EXPECT_EQ(port->getSerialNumber(), hexBytes("00 FA 01 02 03 04"));
  port->stopTxThread();
  EXPECT_EQ(sim.hostCemi("11", since), (std::vector<Bytes>{hexBytes(kGroupWriteReq)}));
  EXPECT_EQ(sim.hostCemi("FC 00 00 01 0B", since), (std::vector<Bytes>{hexBytes("FC 00 00 01 0B 10 01")}));
}

// A local device management request still queued when the transmit thread
// stops or the port closes is taken back: the caller fails at once with the
// stop's "Timeout" or the close's text, and the request is never sent.
TEST_F(PortFixture, QueuedLocalManagementRequestIsTakenBackWhenTheThreadStopsOrThePortCloses) {
  openPort();
  sim.ldataConDefault("positive", 0);
  const std::size_t since = sim.mark();
  struct Case {
    const char* name;
    bool close;
    const char* text;
  };
  for (const Case& c : {Case{"stop", false, "Timeout"}, Case{"close", true, "Illegal state: Port is not open"}}) {
    SCOPED_TRACE(c.name);
    port->startTxThread(60000);  // a new thread begins with its pause: nothing leaves
    auto read = std::async(std::launch::async, [&] { return port->getSerialNumber(); });
    for (int i = 0; i < 2000 && port->getTxQueueSize() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(port->getTxQueueSize(), 1u);
    if (c.close) {
      port->close();
    } else {
      port->stopTxThread();
    }
    ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    try {
      read.get();
      ADD_FAILURE() << "no exception";
    } catch (const Poco::Exception& e) {
      EXPECT_EQ(e.displayText(), c.text);
    }
    EXPECT_EQ(port->getTxQueueSize(), 0u);
    port->stopTxThread();
    if (c.close) port->open(sim.slavePath());
  }
  // A restarted thread has nothing of them left to send.
  port->startTxThread(0);
  port->send(telegram(kGroupWriteReq));
  sim.waitHostCemi("11", 10.0, since);
  port->stopTxThread();
  EXPECT_TRUE(sim.hostCemi("FC 00 00 01 0B", since).empty());
}
