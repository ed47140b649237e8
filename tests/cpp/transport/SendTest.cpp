// The send path on the caller's thread: FT1.2 acknowledgement, Tx signal,
// L_Data.con wait and its failures.
#include "PortFixture.h"
#include "zadode/access/AccessPortException.h"
#include "zadode/access/LinkLayerManagement.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"
#include "zadode/knx/AddressType.h"
#include "zadode/knx/cemi/Frame.h"

using namespace transporttest;
using zadode::access::LinkLayerManagement;
using zadode::connector::ScopedQueueConnectorRxQueue;

TEST_F(PortFixture, ConfirmedRequestIsSentOnceAndItsConfirmationIsInThePrivateQueue) {
  openPort();
  Recorder<std::pair<int, Bytes>> transmitted;
  boost::signals2::scoped_connection tx = port->getPacketSignalTx().connect(
      [&](std::shared_ptr<zadode::connector::AbstractPacket> p) { transmitted.add({p->getDirection(), packetBytes(p)}); });
  const std::size_t since = sim.mark();
  struct Case {
    const char* mode;
    bool negative;
  };
  for (const Case& c : {Case{"positive", false}, Case{"negative", true}}) {
    SCOPED_TRACE(c.mode);
    sim.ldataCon(c.mode);
    ScopedQueueConnectorRxQueue queue(*port);
    port->send(telegram(kGroupWriteReq));  // a negative confirmation also ends the port's wait
    std::shared_ptr<zadode::access::TelegramPacket> con = LinkLayerManagement::wait_L_Data_Con(queue, 1000);
    ASSERT_TRUE(con);
    EXPECT_EQ(con->getBuffer()[0], 0x2E);
    EXPECT_EQ(LinkLayerManagement::isNegativeConfirmation(*con), c.negative);
  }
  EXPECT_EQ(sim.hostCemi("11", since), (std::vector<Bytes>{hexBytes(kGroupWriteReq), hexBytes(kGroupWriteReq)}));
  std::vector<std::pair<int, Bytes>> seen = transmitted.waitFor(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(1, hexBytes(kGroupWriteReq)));
  EXPECT_EQ(port->getLastErrorCode(), 0);
}

TEST_F(PortFixture, MissingConfirmationFailsWith4106AndRaisesTheErrorEventTwice) {
  openPort();
  port->setLDataConfirmTimeout(300);
  sim.ldataConDefault("none");
  try {
    port->send(telegram(kGroupWriteReq));
    ADD_FAILURE() << "no exception";
  } catch (const zadode::access::LDataConfirmTimeoutException& e) {
    EXPECT_EQ(e.code(), 4106);
    EXPECT_EQ(e.displayText(), "L_Data.con timeout.");
    EXPECT_EQ(dynamic_cast<const Poco::TimeoutException*>(&e), nullptr);
  }
  EXPECT_EQ(port->getLastErrorCode(), 4106);
  EXPECT_EQ(port->getLastErrorText(), "L_Data.con timeout.");
  EXPECT_EQ(events.waitFor(4), (std::vector<unsigned long>{1, 2, 0, 0}));

  // With lazy confirm the send succeeds; the wait still raises one error event.
  port->setLazyConfirm(true);
  EXPECT_TRUE(port->isLazyConfirm());
  port->send(telegram(kGroupWriteReq));
  EXPECT_EQ(events.waitFor(5), (std::vector<unsigned long>{1, 2, 0, 0, 0}));

  // Another message code is not waited for.
  port->setLazyConfirm(false);
  port->send(telegram("29 00 BC E0 11 05 09 01 01 00 81"));
}

TEST_F(PortFixture, ConfirmationOfAnotherTelegramDoesNotEndTheWait) {
  openPort();
  port->setLDataConfirmTimeout(400);
  sim.ldataConDefault("none");
  // The only confirmation that comes is for another destination. The queue
  // opens first so that it sees the confirmation whenever it arrives.
  ScopedQueueConnectorRxQueue queue(*port);
  sim.inject("2E 00 BC E0 00 00 09 02 01 00 81");
  EXPECT_THROW(port->send(telegram(kGroupWriteReq)), zadode::access::LDataConfirmTimeoutException);
  // Taking any confirmation still sees it.
  std::shared_ptr<zadode::access::TelegramPacket> any = LinkLayerManagement::wait_L_Data_Con(queue, 1000);
  EXPECT_EQ(any->getBuffer(), hexBytes("2E 00 BC E0 00 00 09 02 01 00 81"));
  EXPECT_THROW(LinkLayerManagement::wait_L_Data_Con(queue, 100, hexBytes(kGroupWriteReq)), Poco::TimeoutException);
}

TEST_F(PortFixture, UnacknowledgedFrameIsSentFourTimesWithTheSameControlField) {
  openPort();
  const std::size_t since = sim.mark();
  sim.withholdAck(-1, true);  // the transceiver acts on the first copy only
  port->send(telegram(kGroupWriteReq));
  sim.withholdAck(0);
  std::vector<simtest::SimFrame> copies = sim.frames("host", "data", "11", since);
  ASSERT_EQ(copies.size(), 4u);
  for (const auto& f : copies) {
    EXPECT_EQ(f.ctrl, copies[0].ctrl);
    EXPECT_EQ(f.bytes, copies[0].bytes);
    EXPECT_FALSE(f.acked);
  }
  // The next frame carries the other frame-count bit.
  port->send(telegram(kGroupWriteReq));
  std::vector<simtest::SimFrame> after = sim.frames("host", "data", "11", copies.back().seq + 1);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0].ctrl, copies[0].ctrl);
}

TEST_F(PortFixture, SendOnAClosedLineFailsAndIsRecorded) {
  try {
    port->send(telegram(kGroupWriteReq));
    ADD_FAILURE() << "no exception";
  } catch (const Poco::IllegalStateException& e) {
    EXPECT_EQ(e.displayText(), "Illegal state: Port is not open");
  }
  EXPECT_EQ(port->getLastErrorCode(), 4096);
  EXPECT_EQ(port->getLastErrorText(), "Illegal state: Port is not open");
  EXPECT_EQ(events.waitFor(1), (std::vector<unsigned long>{0}));
  EXPECT_THROW(port->send(nullptr), zadode::access::AccessPortException);
}

// Octets that start like an L_Data.req but do not decode as one cannot be
// confirmed: they are sent as they are, without the confirmation wait.
TEST_F(PortFixture, MalformedLDataRequestIsSentWithoutWaitingForAConfirmation) {
  openPort();
  sim.ldataConDefault("none");
  events.clear();
  for (const char* bytes : {"11", "11 00", "11 00 BC E0 00 00 09 01 05 00 81"}) {
    const std::size_t since = sim.mark();
    port->send(telegram(bytes));
    EXPECT_EQ(sim.waitHostCemi("", 5.0, since), hexBytes(bytes));
  }
  EXPECT_EQ(port->getLastErrorCode(), 0);
  EXPECT_TRUE(events.values().empty());
}

TEST_F(PortFixture, TelegramFromAKitFrameIsSentAndMatchedWithItsConfirmation) {
  openPort();
  zadode::knx::cemi::Frame frame;
  frame.setDefaults();
  frame.setApci(0x080);  // A_GroupValue_Write
  frame.setAddressType(zadode::knx::AddressType::GroupAddress);
  frame.setDestAddress(0x0901);
  frame.setData({0x0C, 0x1A});
  std::vector<unsigned char> bytes;
  frame.write(bytes);
  auto packet = std::make_shared<zadode::access::TelegramPacket>(frame);
  EXPECT_EQ(packet->getBuffer(), bytes);
  const std::size_t since = sim.mark();
  port->setLDataConfirmTimeout(800);
  port->send(packet);  // the simulator's L_Data.con must match the request
  EXPECT_EQ(sim.hostCemi("11", since), std::vector<Bytes>{bytes});
  EXPECT_EQ(port->getLastErrorCode(), 0);
}

TEST_F(PortFixture, ConfirmedSendFailsOnlyOnANegativeConfirmationOfItsOwnTelegram) {
  openPort();
  port->setLDataConfirmTimeout(300);
  enum Outcome { Returns, Negative, Timeout };
  struct Case {
    const char* what;
    const char* mode;     // the simulator's L_Data.con
    bool lazy;            // the port's lazy confirm
    bool txThread;        // the telegram is only queued
    unsigned int waitMs;  // 0: the port's own wait decides
    Outcome outcome;
  };
  const Case cases[] = {
      {"positive", "positive", false, false, 0, Returns},
      {"negative", "negative", false, false, 0, Negative},
      {"negative, waited for", "negative", false, false, 1000, Negative},
      {"none, lazy confirm", "none", true, false, 0, Returns},
      {"none, lazy confirm, required", "none", true, false, 300, Timeout},
      {"negative, transmit thread, waited for", "negative", false, true, 1000, Negative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.ldataCon(c.mode);
    port->setLazyConfirm(c.lazy);
    if (c.txThread) port->startTxThread(0);
    const std::size_t since = sim.mark();
    try {
      LinkLayerManagement::send_L_Data_Confirmed(*port, telegram(kGroupWriteReq), c.waitMs);
      EXPECT_EQ(c.outcome, Returns);
    } catch (const zadode::access::AccessPortException& e) {
      EXPECT_EQ(c.outcome, Negative);
      EXPECT_EQ(e.displayText(), "zadodeAccess exception: Negative L_Data.con");
    } catch (const Poco::TimeoutException& e) {
      EXPECT_EQ(c.outcome, Timeout);
      EXPECT_EQ(e.code(), 0);
    }
    if (c.txThread) port->stopTxThread();  // joins: the queued telegram has gone out
    EXPECT_EQ(sim.hostCemi("11", since), std::vector<Bytes>{hexBytes(kGroupWriteReq)});
  }

  // A negative confirmation of another telegram fails nothing.
  port->setLazyConfirm(false);
  sim.ldataCon("positive");
  sim.inject("2E 00 BD E0 00 00 09 02 01 00 81");  // negative, for 0/9/2
  LinkLayerManagement::send_L_Data_Confirmed(*port, telegram(kGroupWriteReq), 1000);
  // Bytes that are not an L_Data.req are sent without a wait.
  LinkLayerManagement::send_L_Data_Confirmed(*port, telegram("29 00 BC E0 11 05 09 01 01 00 81"), 1000);
}
