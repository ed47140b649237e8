// Signal delivery: the switch, the guards, and stopping from the signal
// thread itself.
#include "PortFixture.h"
#include "zadode/connector/ScopedConnectorSignals.h"

#include <atomic>
#include <thread>

using namespace transporttest;
using zadode::connector::AbstractPacket;
using zadode::connector::ScopedConnectorSignals;

namespace {
const char* const kFirst = "29 00 BC E0 11 05 09 01 01 00 81";
const char* const kSecond = "29 00 BC E0 11 05 09 01 01 00 82";
const char* const kThird = "29 00 BC E0 11 05 09 01 01 00 83";
}  // namespace

TEST_F(PortFixture, NothingIsDeliveredWhileOffAndOnlyNewTrafficAfterOn) {
  openPort();
  port->enableSignals(false);
  EXPECT_FALSE(port->areSignalsEnabled());
  sim.inject(kFirst);
  sim.flush();
  port->send(telegram(kGroupWriteReq));  // requests keep working
  port->enableSignals(true);
  port->enableSignals(true);
  sim.inject(kSecond);
  EXPECT_EQ(received.waitFor(1), (std::vector<Bytes>{hexBytes(kSecond)}));
  EXPECT_EQ(events.values(), (std::vector<unsigned long>{1, 2}));
}

TEST_F(PortFixture, SwitchingOffWaitsForTheRunningSlot) {
  openPort();
  std::atomic<bool> entered{false}, left{false};
  boost::signals2::scoped_connection slow = port->getPacketSignalRx().connect([&](std::shared_ptr<AbstractPacket>) {
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    left = true;
  });
  sim.inject(kFirst);
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  port->enableSignals(false);
  EXPECT_TRUE(left);
}

TEST_F(PortFixture, GuardsNestAndTheLastRestoresJavasState) {
  openPort();
  port->enableSignals(false);
  Recorder<Bytes> collected;
  {
    ScopedConnectorSignals a(*port);
    a.connectRx([&](std::shared_ptr<AbstractPacket> p) {
      Bytes b = packetBytes(p);
      if (b[0] == 0x29) collected.add(b);  // indications only
    });
    EXPECT_TRUE(port->areSignalsEnabled());
    {
      ScopedConnectorSignals b(*port);
      port->enableSignals(false);  // only recorded while guards run
      EXPECT_TRUE(port->areSignalsEnabled());
    }
    EXPECT_TRUE(port->areSignalsEnabled());  // b's end does not switch a off
    sim.inject(kFirst);
    EXPECT_EQ(collected.waitFor(1), (std::vector<Bytes>{hexBytes(kFirst)}));
    port->enableSignals(true);  // Java switches in between
  }
  EXPECT_FALSE(port->areSignalsEnabled());  // the state found by the first guard

  // Signals on: a guard leaves them on even when Java switched off meanwhile.
  port->enableSignals(true);
  {
    ScopedConnectorSignals c(*port);
    port->enableSignals(false);
  }
  EXPECT_TRUE(port->areSignalsEnabled());
  sim.inject(kSecond);
  EXPECT_EQ(received.waitFor(2).back(), hexBytes(kSecond));
}

TEST_F(PortFixture, GuardEndWaitsForItsRunningHandler) {
  openPort();
  std::atomic<bool> entered{false}, left{false};
  {
    ScopedConnectorSignals guard(*port);
    guard.connectRx([&](std::shared_ptr<AbstractPacket>) {
      entered = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      left = true;
    });
    sim.inject(kFirst);
    while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(left);
}

TEST_F(PortFixture, SwitchingOffFromTheSignalThreadDoesNotJoinItself) {
  openPort();
  std::atomic<int> calls{0};
  boost::signals2::scoped_connection off = port->getPacketSignalRx().connect([&](std::shared_ptr<AbstractPacket> p) {
    if (packetBytes(p) != hexBytes(kFirst)) return;
    port->enableSignals(false);
    {
      // A guard made and ended here, too, must not wait for this thread.
      ScopedConnectorSignals inner(*port);
      inner.connectRx([](std::shared_ptr<AbstractPacket>) {});
    }
    ++calls;
  });
  sim.inject(kFirst);
  while (calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  off.disconnect();
  port->enableSignals(false);
  EXPECT_FALSE(port->areSignalsEnabled());
  port->enableSignals(true);
  sim.inject(kSecond);
  EXPECT_EQ(received.waitFor(2).back(), hexBytes(kSecond));
}

TEST_F(PortFixture, SlotExceptionsAreContainedAndTheCombinedSignalFollows) {
  openPort();
  Recorder<int> order;
  // Indications only: a confirmation of the open sequence may still be on
  // its way to the signals when the port reports itself opened.
  auto indication = [](const std::shared_ptr<AbstractPacket>& p) { return packetBytes(p)[0] == 0x29; };
  boost::signals2::scoped_connection rx = port->getPacketSignalRx().connect([&](std::shared_ptr<AbstractPacket> p) {
    if (indication(p)) order.add(10 + p->getDirection());
  });
  boost::signals2::scoped_connection thrower = port->getPacketSignalRx().connect(
      [&](std::shared_ptr<AbstractPacket>) { throw std::runtime_error("slot failed"); }, boost::signals2::at_back);
  boost::signals2::scoped_connection all = port->getPacketSignal().connect([&](std::shared_ptr<AbstractPacket> p) {
    if (indication(p)) order.add(20 + p->getDirection());
  });
  sim.inject(kFirst);
  std::vector<int> seen = order.waitFor(2);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], 10);
  EXPECT_EQ(seen[1], 20);
  // The signal thread goes on with the next packet.
  sim.inject(kSecond);
  EXPECT_EQ(order.waitFor(4).size(), 4u);
  // No slot may still be inside `order` when it goes: a disconnect does not
  // wait for a running slot, switching the signals off does.
  port->enableSignals(false);
}

TEST(PortLifetime, LastHolderReleasedInsideASlotEndsThePortWithoutHanging) {
  simtest::SimTransceiver sim;
  auto holder = std::make_shared<std::shared_ptr<zadode::access::FT12_SerialPort>>(
      std::make_shared<zadode::access::FT12_SerialPort>(true));
  zadode::access::FT12_SerialPort& port = **holder;
  port.open(sim.slavePath());
  std::atomic<bool> released{false};
  port.getPacketSignalRx().connect([holder, &released](std::shared_ptr<AbstractPacket> p) {
    const Bytes b = packetBytes(p);
    if (b.empty() || b[0] != 0x29 || !*holder) return;
    holder->reset();  // the port's destructor runs on its own signal thread
    released = true;
  });
  sim.inject(kThird);
  for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(released);
}
