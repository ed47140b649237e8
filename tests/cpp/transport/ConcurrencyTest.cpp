// Many senders at once while frames arrive and collectors come and go; each
// send gets its own confirmation and no received frame is lost. Also run
// under ThreadSanitizer (scripts/test.sh).
#include "PortFixture.h"
#include "zadode/connector/ScopedConnectorSignals.h"

#include <Poco/JSON/Object.h>

#include <atomic>
#include <thread>

using namespace transporttest;

// Six senders and the injected frames share one port while another thread keeps connecting receive
// slots. The assertions run after every thread has joined, so they see final totals: no failed
// send, 60 requests (6 x 10) at the simulator, and all 100 injected frames received.
TEST_F(PortFixture, ManySendersWhileFramesArriveEachGetTheirOwnConfirmation) {
  openPort();
  port->setLDataConfirmTimeout(2000);
  sim.ldataConDefault("positive", 0);
  const int kSenders = 6;
  const int kPerSender = 10;
  const int kInjected = 100;
  Poco::JSON::Object inject;
  inject.set("cmd", "inject");
  inject.set("cemi", "29 00 BC E0 11 05 09 01 01 00 81");
  inject.set("count", kInjected);
  sim.call(inject);

  std::atomic<int> failures{0};
  std::atomic<bool> stop{false};
  std::thread collector([&] {
    while (!stop) {
      zadode::connector::ScopedConnectorSignals guard(*port);
      guard.connectRx([](std::shared_ptr<zadode::connector::AbstractPacket>) {});
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      for (int i = 0; i < kPerSender; ++i) {
        Bytes req = hexBytes("11 00 BC E0 00 00 09 00 01 00 81");
        // Octet 7 is the low half of the destination, so sender 0 writes to 09 01 and sender 5 to
        // 09 06.
        req[7] = static_cast<unsigned char>(s + 1);  // one destination per sender
        // An exception leaving a thread function would terminate the whole test program, so a
        // failed send is only counted here.
        try {
          port->send(std::make_shared<zadode::access::TelegramPacket>(req));
        } catch (const Poco::Exception&) {
          ++failures;
        }
      }
    });
  }
  for (auto& t : senders) t.join();
  // Stopped only after the senders have joined, so slots come and go for as long as sends are
  // running.
  stop = true;
  collector.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(sim.hostCemi("11").size(), static_cast<std::size_t>(kSenders * kPerSender));
  EXPECT_EQ(received.waitFor(kInjected, 20.0).size(), static_cast<std::size_t>(kInjected));
  EXPECT_TRUE(sim.errors().empty());
}
