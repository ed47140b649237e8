// The receive path under bursts: flow control instead of loss, sends and
// collections from inside a slot and beside a blocked slot, private queues
// that keep the waiter's own confirmation, and an open during a flood.
#include "PortFixture.h"
#include "zadode/access/LinkLayerManagement.h"
#include "zadode/services/Services.h"

#include <Poco/Exception.h>

#include <atomic>
#include <future>
#include <thread>

using namespace transporttest;

namespace {

// The frame number a stream frame carries in its last four octets.
long streamNumber(const Bytes& b) {
  if (b.size() < 4) return -1;
  const std::size_t n = b.size();
  return (static_cast<long>(b[n - 4]) << 24) | (b[n - 3] << 16) | (b[n - 2] << 8) | b[n - 1];
}

// The simulator's counters: "sent", "left", "repeats", "given_up", "given_up_stream".
struct StreamStats {
  long sent = 0, repeats = 0, givenUp = 0;
};

StreamStats streamStats(simtest::SimTransceiver& sim, const std::string& cmd, double timeoutS = 15.0) {
  Poco::JSON::Object::Ptr s = sim.call("{\"cmd\":\"" + cmd + "\",\"timeout\":" + std::to_string(timeoutS) + "}",
                                       timeoutS + 5);
  StreamStats out;
  out.sent = s->getValue<long>("sent");
  out.repeats = s->getValue<long>("repeats");
  out.givenUp = s->getValue<long>("given_up_stream");
  return out;
}

void startStream(simtest::SimTransceiver& sim, int count, double rate = 0) {
  sim.call("{\"cmd\":\"stream\",\"count\":" + std::to_string(count) + ",\"rate\":" + std::to_string(rate) + "}");
}

// Stream frames seen by a slot, checked for order and repeats as they come.
class StreamSink {
 public:
  void take(const Bytes& b) {
    if (b.empty() || b[0] != 0x29) return;
    const long n = streamNumber(b);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n != m_next) ++m_outOfOrder;  // a gap, a repeat or a frame out of order
    m_next = n + 1;
    ++m_count;
    m_cv.notify_all();
  }
  long waitFor(long count, double timeoutS) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] { return m_count >= count; });
    return m_count;
  }
  long count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
  }
  long outOfOrder() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outOfOrder;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  long m_next = 0;
  long m_count = 0;
  long m_outOfOrder = 0;
};

// A gate a slot waits at until the test opens it.
class Gate {
 public:
  void wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waiting = true;
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_open; });
  }
  bool waitUntilHeld(int seconds = 10) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_waiting; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_cv.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_waiting = false;
  bool m_open = false;
};

class BurstTest : public PortFixture {
 protected:
  void SetUp() override {
    PortFixture::SetUp();
    sim.ldataConDefault("positive", 0);
    port->setLDataConfirmTimeout(800);  // as the serial-port adapter sets it at open
  }
  void TearDown() override {
    slot.disconnect();
    PortFixture::TearDown();
  }
  // A slot that blocks at the first frame until `gate` opens, then records.
  void connectBlockingSlot(Gate& gate) {
    slot = port->getPacketSignalRx().connect([this, &gate](std::shared_ptr<zadode::connector::AbstractPacket> p) {
      if (++seen == 1) gate.wait();
      sink.take(packetBytes(p));
    });
  }
  // Waits until the transceiver repeats a frame: the signal queue is full.
  bool waitForRepeats() {
    for (int i = 0; i < 400 && streamStats(sim, "stream_stats").repeats == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return streamStats(sim, "stream_stats").repeats > 0;
  }
  boost::signals2::scoped_connection slot;
  StreamSink sink;
  std::atomic<long> seen{0};
};

const int kBurst = 10000;

}  // namespace

// The slot stalls twice, each time until the transceiver repeats a frame
// (the signal queue is full): the receive path then leaves frames
// unacknowledged and the transceiver repeats them, and every frame still
// arrives once, in order.
TEST_F(BurstTest, BurstWithASlowSlotArrivesWholeInOrderAndOnce) {
  openPort();
  std::atomic<long> seen{0};
  Gate first, second;
  slot = port->getPacketSignalRx().connect([&](std::shared_ptr<zadode::connector::AbstractPacket> p) {
    const long n = ++seen;
    if (n == 10) first.wait();
    if (n == 5000) second.wait();
    sink.take(packetBytes(p));
  });
  startStream(sim, kBurst);
  long repeats = 0;
  for (Gate* stall : {&first, &second}) {
    EXPECT_TRUE(stall->waitUntilHeld(120));
    for (int i = 0; i < 400 && streamStats(sim, "stream_stats").repeats == repeats; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long now = streamStats(sim, "stream_stats").repeats;
    EXPECT_GT(now, repeats) << "the signal queue never filled: flow control was not exercised";
    repeats = now;
    stall->open();
  }
  const StreamStats s = streamStats(sim, "stream_wait", 120);
  EXPECT_EQ(sink.waitFor(kBurst, 60), kBurst);
  EXPECT_EQ(sink.outOfOrder(), 0);
  EXPECT_EQ(s.givenUp, 0);
  EXPECT_GT(s.repeats, 0) << "the signal queue never filled: flow control was not exercised";
  std::printf("[ burst ] %ld frames, %ld repeats by the transceiver\n", s.sent, s.repeats);
}

// A slot that answers a telegram with a send of its own, while a burst keeps
// the signal queue full: its confirmation still reaches its private queue.
TEST_F(BurstTest, SendFromInsideASlotDuringABurstCompletes) {
  openPort();
  std::atomic<long> seen{0};
  std::atomic<int> sent{0};
  std::vector<std::string> failures;
  slot = port->getPacketSignalRx().connect([&](std::shared_ptr<zadode::connector::AbstractPacket> p) {
    const long n = ++seen;
    if (n == 10) std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the queue fills
    if (n % 1500 == 0) {
      try {
        zadode::access::LinkLayerManagement::send_L_Data_Confirmed(*port, telegram(kGroupWriteReq), 3000);
        ++sent;
      } catch (const Poco::Exception& e) {
        failures.push_back(e.displayText());
      }
    }
    sink.take(packetBytes(p));
  });
  startStream(sim, 6000);
  const StreamStats s = streamStats(sim, "stream_wait", 120);
  EXPECT_EQ(sink.waitFor(6000, 60), 6000);
  EXPECT_EQ(sent.load(), 4);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(sink.outOfOrder(), 0);
  EXPECT_EQ(s.givenUp, 0);
}

// A slot that blocks for good: the receive path holds the burst back, but a
// send from another thread still gets its confirmation, since the receive
// thread takes frames beyond the slots' bound while a private queue waits.
// Once the slot returns, what the library acknowledged arrives; only frames
// the transceiver gave up on (never acknowledged) are missing.
TEST_F(BurstTest, SendBesideABlockedSlotEndsAndAcknowledgedFramesSurvive) {
  openPort();
  Gate gate;
  connectBlockingSlot(gate);
  startStream(sim, 3000);
  gate.waitUntilHeld();
  ASSERT_TRUE(waitForRepeats());

  auto send = std::async(std::launch::async, [&] {
    zadode::access::LinkLayerManagement::send_L_Data_Confirmed(*port, telegram(kGroupWriteReq), 3000);
  });
  // Bounded by the port's tries, its L_Data.con time-out and the wait of
  // 3000 ms; a hang here is the fault this test is for.
  ASSERT_EQ(send.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_NO_THROW(send.get());

  gate.open();
  const StreamStats s = streamStats(sim, "stream_wait", 120);
  const long expected = s.sent - s.givenUp;
  EXPECT_EQ(sink.waitFor(expected, 60), expected);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(sink.count(), expected);
  // Given-up frames leave gaps; a repeat or a reordering would add more.
  EXPECT_LE(sink.outOfOrder(), s.givenUp);
}

// The transceiver withholds the acknowledgement of the request three times
// while 300 frames/s arrive: the request's private queues overflow during
// the four tries, and keep its confirmation.
TEST_F(BurstTest, ConfirmationSurvivesWithheldAcknowledgementsAt300FramesPerSecond) {
  openPort();
  slot = port->getPacketSignalRx().connect(
      [&](std::shared_ptr<zadode::connector::AbstractPacket> p) { sink.take(packetBytes(p)); });
  startStream(sim, 3000, 300);
  sink.waitFor(300, 10);
  for (int i = 0; i < 3; ++i) {
    sim.withholdAck(3);
    EXPECT_NO_THROW(
        zadode::access::LinkLayerManagement::send_L_Data_Confirmed(*port, telegram(kGroupWriteReq), 3000));
  }
  sim.call("{\"cmd\":\"stream_stop\"}");
  const StreamStats s = streamStats(sim, "stream_wait", 30);
  EXPECT_EQ(sink.waitFor(s.sent, 30), s.sent);
  EXPECT_EQ(sink.outOfOrder(), 0);
}

// An open while the transceiver floods the line: its local device
// management confirmations are taken among the indications.
TEST_F(BurstTest, OpenDuringAFloodSucceeds) {
  slot = port->getPacketSignalRx().connect(
      [&](std::shared_ptr<zadode::connector::AbstractPacket> p) { sink.take(packetBytes(p)); });
  // Back to back without waiting for acknowledgements, faster than any
  // slot: the confirmations come behind the whole flood.
  sim.call("{\"cmd\":\"inject\",\"cemi\":\"" + std::string(kGroupWriteInd) +
           "\",\"count\":20000,\"burst\":true}");
  EXPECT_NO_THROW(port->open(sim.slavePath()));
  EXPECT_TRUE(port->isOpen());
  EXPECT_NO_THROW(port->send(telegram(kGroupWriteReq)));
}

// A waiter keeps a private queue open (the slots' bound is the waiters'
// one) while a slot blocks for good and a flood fills the signal queue to
// that bound. A request sent now has its L_Data.con behind a frame the slots
// have no room for: the receive thread takes the frames in front of the
// confirmation, so the request is confirmed instead of failing with the
// port's L_Data.con time-out, and every acknowledged frame arrives.
TEST_F(BurstTest, ConfirmationIsNotHeldBehindFramesTheSlotsHaveNoRoomFor) {
  openPort();
  Gate gate;
  connectBlockingSlot(gate);
  zadode::connector::ScopedQueueConnectorRxQueue otherWaiter(*port);
  startStream(sim, 8000);
  gate.waitUntilHeld();
  ASSERT_TRUE(waitForRepeats()) << "the signal queue never filled";

  for (int i = 0; i < 3; ++i) {
    EXPECT_NO_THROW(port->send(telegram(kGroupWriteReq))) << "request " << i;
  }

  gate.open();
  const StreamStats s = streamStats(sim, "stream_wait", 120);
  const long expected = s.sent - s.givenUp;
  EXPECT_EQ(sink.waitFor(expected, 60), expected);
  EXPECT_LE(sink.outOfOrder(), s.givenUp);
}

// A slot that runs a collecting call (a programming-mode read) blocks the
// signal thread for the call's wait, while a flood arrives. The receive path
// takes the frames for the blocked slots beyond the waiters' bound, so an
// answer that comes behind thousands of frames reaches the call. A flood
// beyond the highest bound fails the call with "Response Timeout" instead of
// a result that misses answers. Either way every frame the library
// acknowledged reaches the slots once the call has returned.
TEST_F(BurstTest, ACollectionInsideASlotBesideAFloodGetsItsAnswersOrFails) {
  struct Case {
    const char* name;
    int frames;
    double rate;          // frames/s; 0: back to back
    double answerDelay;   // seconds after the request
    unsigned int waitMs;  // the collection's wait
    std::size_t found;    // answers listed by a call that succeeds
    int code;             // 0: succeeds
  };
  const Case cases[] = {
      {"an answer 2.5 s late beside 3,000 frames/s", 12000, 3000, 2.5, 3000, 1, 0},
      {"a flood beyond the bound for a waiting signal thread", 40000, 0, 0.1, 60000, 0, 8196},
  };
  openPort();
  auto servicePort = std::make_shared<zadode::services::ServicePort>(port);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.call(std::string(R"({"cmd":"rule","match":{"apci":993},"reply":{"src":"1.1.5","dst":"0.0.0","group":true,)") +
             R"("apci":994,"data":"00 00 DE AD 00 05","system_broadcast":true,"sn":"00 FA 00 00 00 05","delay":)" +
             std::to_string(c.answerDelay) + "}}");
    zadode::services::DomainAddressProgModeRead read(servicePort);
    std::promise<int> outcome;
    StreamSink stream;
    std::atomic<long> frames{0};
    const std::size_t streamFrameSize =
        hexBytes(sim.call("{\"cmd\":\"stream\",\"count\":" + std::to_string(c.frames) +
                          ",\"rate\":" + std::to_string(c.rate) + "}")
                     ->getValue<std::string>("cemi"))
            .size();
    boost::signals2::scoped_connection collecting =
        port->getPacketSignalRx().connect([&](std::shared_ptr<zadode::connector::AbstractPacket> p) {
          const Bytes b = packetBytes(p);
          if (b.size() != streamFrameSize) return;  // the answer
          stream.take(b);
          if (++frames != 10) return;
          try {
            read.run(c.waitMs);
            outcome.set_value(0);
          } catch (const Poco::Exception& e) {
            outcome.set_value(e.code());
          }
        });
    std::future<int> done = outcome.get_future();
    // Far below the 60 s wait of the flood case: only its failure ends it in time.
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the collection did not end";
      read.cancel();
    }
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(c.code, done.get());
    if (c.code == 0) {
      EXPECT_EQ(c.found, zadode::services::DomainAddressProgModeRead_Out(read).getSerialNumbers().size());
    }
    const StreamStats s = streamStats(sim, "stream_wait", 120);
    // FT1.2's acknowledgement carries no number: where the transceiver sent a
    // frame again because its E5 came late (a slow sanitizer build), the E5
    // of the second copy can be taken for the next frame's, and that frame,
    // if it was held back, is never sent again. Only such repeats may cost a
    // frame; without them every acknowledged frame must arrive, in order.
    const long expected = s.sent - s.givenUp;
    const long received = stream.waitFor(expected, 60);
    EXPECT_LE(received, expected);
    EXPECT_GE(received, expected - s.repeats);
    EXPECT_LE(stream.outOfOrder(), s.givenUp + s.repeats);
    std::printf("[ collection ] %s: %ld frames, %ld repeats, %ld given up\n", c.name, s.sent, s.repeats, s.givenUp);
    collecting.disconnect();
    sim.call("{\"cmd\":\"clear_rules\"}");
  }
}
