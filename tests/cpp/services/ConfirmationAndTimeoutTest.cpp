// Confirmations and response time-outs of the request road, with and
// without the port's transmit thread. These cases wait out real time-outs
// (about 1 s each), so they share two tests.
#include "ServiceFixture.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/services/Services.h"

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
    // With the transmit thread the service's confirmation window starts when
    // the frame is queued, before the thread has even written it. Where a
    // confirmation is to come, the window is widened, so that a slow build on
    // a loaded machine still sees it; the missing one runs out the real window.
    const unsigned int kWideWindow = 10000;
    rule(kRead, kAnswer);
    for (bool txThread : {false, true}) {
        SCOPED_TRACE(txThread ? "transmit thread" : "caller's thread");
        if (txThread) {
            port->startTxThread(0);
            servicePort->setConfirmWindow(kWideWindow);
        }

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
        // with it the send returns at once and the service's window runs out.
        sim.ldataCon("none");
        servicePort->setConfirmWindow(ServicePort::ConfirmWindow);
        const std::size_t unconfirmed = sim.mark();
        const int missing = readFails(read);
        EXPECT_EQ(txThread ? 8196 : 4106, missing);

        // The next request is confirmed again and answered. The transmit
        // thread first finishes its own wait for the missing confirmation
        // (stopping it waits for that). The window may have run out before
        // the thread wrote the frame: stopped then, it would keep the frame
        // queued and the restarted thread would send it ahead of the next
        // request, which would meet the missing confirmation instead.
        if (txThread) {
            sim.waitFrames("host", "data", "11", 1, 10.0, unconfirmed);
            port->stopTxThread();
            port->startTxThread(0);
            servicePort->setConfirmWindow(kWideWindow);
        }
        EXPECT_EQ(0, readFails(read));
        if (txThread)
            port->stopTxThread();
        servicePort->setConfirmWindow(ServicePort::ConfirmWindow);
    }

    // A service port without a KNX port: 8205 before anything is sent.
    const std::size_t since = sim.mark();
    PropertyValueRead unconnected(std::make_shared<ServicePort>(nullptr));
    EXPECT_EQ(8205, readFails(unconnected));
    EXPECT_TRUE(sentSince(since).empty());
}
