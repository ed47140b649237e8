// The kit's log lines that other parts and operators rely on.
#include "PortFixture.h"
#include "zadode/access/AccessPortException.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <algorithm>
#include <regex>

using namespace transporttest;

namespace {
// Keeps log messages as text lines for the test thread to search. Port threads log while the test
// reads, so the mutex guards the lines.
class CaptureChannel : public Poco::Channel {
 public:
  void log(const Poco::Message& msg) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Source, priority number and text, as in "zadode.connector.QueueConnector | 4 |
      // waitConfirm: Timeout"; the number is Poco's, where 3 is error, 4 warning and 6
      // information.
      m_lines.push_back(msg.getSource() + " | " + std::to_string(msg.getPriority()) + " | " + msg.getText());
    }
    m_cv.notify_all();
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }
  // Waits until a line matches (or the time-out); the caller checks the lines.
  void waitForLine(const std::string& pattern, double timeoutS) {
    const std::regex re(pattern);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also runs before the first wait, so a line logged earlier counts. A time-out
    // returns as quietly as a match.
    m_cv.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] {
      return std::any_of(m_lines.begin(), m_lines.end(), [&](const std::string& l) { return std::regex_match(l, re); });
    });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<std::string> m_lines;
};

// regex_match needs the whole line to fit, and the patterns escape | and [ because both are regex
// operators.
bool hasLine(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex re(pattern);
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, re); });
}

const std::string kThreadSendFailed =
    "zadode.connector.QueueConnector \\| 3 \\| txImpl \\(thread\\) failed: L_Data.con timeout.";
}  // namespace

TEST_F(PortFixture, ThreadsAndTheSendPathLogTheirFixedLines) {
  Poco::AutoPtr<CaptureChannel> capture(new CaptureChannel);
  for (const char* name : {"zadode.connector.CallbackThread", "zadode.connector.QueueConnector"}) {
    // Poco loggers are shared by the whole process, so the channel is taken off again further
    // down.
    Poco::Logger::get(name).setChannel(capture);
    Poco::Logger::get(name).setLevel(Poco::Message::PRIO_INFORMATION);
  }
  // The fixture's signal thread may have logged its start before the capture
  // was in place: start a new one now.
  port->enableSignals(false);
  port->enableSignals(true);
  openPort();
  port->setLDataConfirmTimeout(100);
  sim.ldataConDefault("none");
  // With no confirmation coming, a direct send throws to its caller. Once the Tx thread runs, send
  // only queues the telegram, so the same time-out shows up in the log and not as an exception.
  EXPECT_THROW(port->send(telegram(kGroupWriteReq)), zadode::access::LDataConfirmTimeoutException);
  port->enableSignals(false);
  port->startTxThread(0);
  port->send(telegram(kGroupWriteReq));
  capture->waitForLine(kThreadSendFailed, 20.0);  // the queued send has ended
  port->stopTxThread();
  // The port is destroyed before the lines are copied, so that any lines written on its way down
  // are included.
  port.reset();
  const std::vector<std::string> lines = capture->lines();
  for (const char* name : {"zadode.connector.CallbackThread", "zadode.connector.QueueConnector"}) {
    Poco::Logger::get(name).setChannel(nullptr);
  }
  const std::string info = " \\| 6 \\| ";
  const std::string warning = " \\| 4 \\| ";
  const std::string error = " \\| 3 \\| ";
  const std::string thread = "zadode.connector.CallbackThread";
  const std::string send = "zadode.connector.QueueConnector";
  // Each pattern is looked up among all the lines, so their order is not checked; \d+ stands for
  // thread ids, which differ from run to run.
  for (const std::string& pattern : {
           thread + info + "Callback thread running \\[id \\d+, Notification\\]",
           thread + info + "Callback thread stop requested \\[id \\d+, Notification\\]",
           thread + info + "Callback thread stopped \\[id \\d+, name Notification\\]",
           thread + info + "Callback thread running \\[id \\d+, Tx\\]",
           thread + info + "Callback thread stopped \\[id \\d+, name Tx\\]",
           thread + info + "Callback thread running \\[id \\d+, Rx\\]",
           send + warning + "waitConfirm: Timeout",
           send + error + "Error in txImpl, L_Data.con timeout.",
           send + error + "L_Data.con timeout.",
           kThreadSendFailed,
       }) {
    EXPECT_TRUE(hasLine(lines, pattern)) << pattern;
  }
}

// An overflow burst of a private receive queue is written once with its
// count, at the default level (error), when the queue closes or has drained
// to half: a waiter that takes a packet inside the flood ends no burst.
TEST_F(PortFixture, PrivateQueueOverflowIsLoggedOnceWithItsCountAtTheDefaultLevel) {
  Poco::AutoPtr<CaptureChannel> capture(new CaptureChannel);
  Poco::Logger& logger = Poco::Logger::get("zadode.connector.QueueConnector");
  logger.setChannel(capture);
  logger.setLevel(Poco::Message::PRIO_ERROR);
  openPort();
  const std::string indication = "29 00 BC E0 11 05 09 07 01 00 80";
  {
    zadode::connector::ScopedQueueConnectorRxQueue queue(*port);
    Poco::JSON::Object inject;
    inject.set("cmd", "inject");
    inject.set("cemi", indication);
    inject.set("count", 300);
    sim.call(inject);
    // The recorder hangs on the Rx signal, not on this queue, so it sees all 300 packets. The
    // queue holds 255, which leaves 45 dropped.
    EXPECT_EQ(received.waitFor(300, 20.0).size(), 300u);  // 45 dropped
    // One packet out leaves 254, still well above half, so the burst goes on. Of the next 10
    // packets one fits and 9 are dropped: 45 + 9 = 54, the count in the single line.
    EXPECT_TRUE(queue.tryGetPacket());
    inject.set("count", 10);
    sim.call(inject);
    EXPECT_EQ(received.waitFor(310, 20.0).size(), 310u);  // one taken, 9 more dropped
  }
  logger.setChannel(nullptr);
  const std::vector<std::string> lines = capture->lines();
  // Counts by a part of the text, so a second line with another number would be caught as well.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("Private receive queue full") != std::string::npos; }),
            1);
  EXPECT_TRUE(hasLine(lines, "zadode.connector.QueueConnector \\| 3 \\| Private receive queue full: 54 received "
                             "packets dropped"))
      << ::testing::PrintToString(lines);
}
