// Confirmations and response time-outs of the request road, with and
// without the port's transmit thread. These cases wait out real time-outs
// (about 1 s each), so they share two tests.
#include "ServiceFixture.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/services/Services.h"

#include <future>

using namespace servicestest;
using namespace zadode::services;

namespace {

// A device at 1.1.5 answering the serial-number read, when the rule lets it.
const char* const kRead = R"({"apci":981})";
const char* const kAnswer = R"({"src":"1.1.5","apci":982,"data":"00 0B 10 01 00 FA 11 22 33 44"})";

} // namespace

class ConfirmationAndTimeout : public ServiceFixture {
protected:
    // Runs the read and returns the code it failed with (0: success).
    int readFails(PropertyValueRead& read)
    {
        try {
            read.run(0x1105, 0, 11, 1, 1);
        } catch (const Poco::Exception& e) {
            EXPECT_EQ(e.code(), read.getErrorCode());
            return e.code();
        }
        return 0;
    }
};

TEST_F(ConfirmationAndTimeout, AnswersFromElsewhereOrTooLateTimeOutAndNothingIsRetried)
{
    struct Case {
        const char* name;
        const char* reply;
    };
    const Case cases[] = {
        {"from another device", R"({"src":"1.1.6","apci":982,"data":"00 0B 10 01 00 FA 11 22 33 44"})"},
        {"too late", R"({"src":"1.1.5","apci":982,"data":"00 0B 10 01 00 FA 11 22 33 44","delay":1.6})"},
        {"another service", R"({"src":"1.1.5","apci":983,"data":"00 0B 10 01 00 FA 11 22 33 44"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rule(kRead, c.reply);
        const std::size_t since = sim.mark();
        PropertyValueRead read(servicePort);
        try {
            read.run(0x1105, 0, 11, 1, 1);
            ADD_FAILURE() << "no time-out";
        } catch (const ResponseTimeoutException& e) {
            EXPECT_EQ("Response Timeout", e.displayText());
            EXPECT_EQ(8196, e.code());
        }
        EXPECT_EQ(8196, read.getErrorCode());
        EXPECT_EQ(1u, sentSince(since).size());
        clearRules();
        sim.call(R"({"cmd":"cancel"})"); // a late answer must not reach the next case
    }

    // The first matching answer ends the wait even when another came before it.
    rule(kRead, std::string("[") + cases[0].reply + "," + kAnswer + "]");
    PropertyValueRead read(servicePort);
    EXPECT_TRUE(read.run(0x1105, 0, 11, 1, 1));
    EXPECT_EQ(bytes(kSerial), PropertyValueRead_Out(read).getData());
}

TEST_F(ConfirmationAndTimeout, NegativeAndMissingConfirmationsWithAndWithoutTheTransmitThread)
{
    // With the transmit thread the service's confirmation window starts once
    // the thread has sent the frame and waited for its confirmation, as the
    // caller's own send does without it: the default window serves both.
    rule(kRead, kAnswer);
    for (bool txThread : {false, true}) {
        SCOPED_TRACE(txThread ? "transmit thread" : "caller's thread");
        if (txThread)
            port->startTxThread(0);

        PropertyValueRead read(servicePort);
        EXPECT_EQ(0, readFails(read));

        sim.ldataCon("negative");
        try {
            read.run(0x1105, 0, 11, 1, 1);
            ADD_FAILURE() << "a negative confirmation must fail";
        } catch (const NegativeConfirmException& e) {
            EXPECT_EQ("Negative L_DATA_Con", e.displayText());
            EXPECT_EQ(8196, e.code());
        }

        // Without the transmit thread the port's own wait fails first (4106);
        // with it that failure stays on the thread and the service's window
        // runs out.
        sim.ldataCon("none");
        EXPECT_EQ(txThread ? 8196 : 4106, readFails(read));

        // The next request is confirmed again and answered.
        EXPECT_EQ(0, readFails(read));
        if (txThread)
            port->stopTxThread();
    }

    // A service port without a KNX port: 8205 before anything is sent.
    const std::size_t since = sim.mark();
    PropertyValueRead unconnected(std::make_shared<ServicePort>(nullptr));
    EXPECT_EQ(8205, readFails(unconnected));
    EXPECT_TRUE(sentSince(since).empty());
}

// With the transmit thread, a request queued behind a frame that waits out
// its missing confirmation: its window starts once it is sent, so it is
// confirmed and answered. A request still queued when the thread stops is
// taken back: it fails, and the restarted thread does not send it.
TEST_F(ConfirmationAndTimeout, AQueuedRequestCountsFromItsTransmissionAndIsNotSentOnceGivenUp)
{
    const std::string blocker = "11 00 BC E0 00 00 09 01 01 00 81";
    const std::string marker = "11 00 BC E0 00 00 09 02 01 00 81";
    rule(kRead, kAnswer);
    port->startTxThread(0);
    // Queues the blocker, whose confirmation never comes, and waits until the
    // transmit thread has written it (it then waits out its confirmation).
    const auto block = [&] {
        sim.ldataCon("none", 1, 0.5, "11 00 BC E0 00 00 09 01");
        const std::size_t since = sim.mark();
        port->send(std::make_shared<zadode::access::TelegramPacket>(bytes(blocker)));
        sim.waitHostCemi("11 00 BC E0 00 00 09 01", 10.0, since);
    };

    block();
    PropertyValueRead read(servicePort);
    EXPECT_EQ(0, readFails(read));

    block();
    auto givenUp = std::async(std::launch::async, [&] {
        PropertyValueRead queued(servicePort);
        return readFails(queued);
    });
    for (int i = 0; i < 1000 && port->getTxQueueSize() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(1u, port->getTxQueueSize());
    port->stopTxThread();
    EXPECT_EQ(8196, givenUp.get());
    const std::size_t stopped = sim.mark();
    port->startTxThread(0);
    port->send(std::make_shared<zadode::access::TelegramPacket>(bytes(marker)));
    sim.waitHostCemi("11 00 BC E0 00 00 09 02", 10.0, stopped);
    EXPECT_EQ(std::vector<std::string>{marker}, sentSince(stopped));
    port->stopTxThread();
}
