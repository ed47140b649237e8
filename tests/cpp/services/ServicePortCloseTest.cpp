// A close of the service port, as an owner's tear-down does it from another
// thread: a request still queued for the transmit thread is given up and
// never sent; an address write already sent and confirmed still succeeds.
#include "ServiceFixture.h"

#include "zadode/access/TelegramPacket.h"
#include "zadode/services/Services.h"

#include <chrono>
#include <future>

using namespace servicestest;
using namespace zadode::services;

class ServicePortClose : public ServiceFixture {
protected:
    // A serial-number read of 1.1.5 on its own thread; its future gives the
    // code it failed with (0: success).
    std::future<int> readInBackground()
    {
        return std::async(std::launch::async, [this] {
            PropertyValueRead read(servicePort);
            try {
                read.run(0x1105, 0, 11, 1, 1);
            } catch (const Poco::Exception& e) {
                return e.code();
            }
            return 0;
        });
    }
};

// The transmit thread waits a minute before each frame; the close ends the
// queued request's wait, takes it off the queue and fails it as cancelled.
TEST_F(ServicePortClose, EndsAQueuedRequestWhichIsThenNeverSent)
{
    const std::size_t since = sim.mark();
    port->startTxThread(60000);
    auto queued = readInBackground();
    for (int i = 0; i < 2000 && port->getTxQueueSize() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(1u, port->getTxQueueSize());

    servicePort->close();
    // Well inside the pause: a request still waiting for it has not been ended.
    const bool ended = queued.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the close did not end the queued request";
    if (ended) {
        EXPECT_EQ(8195, queued.get());
        EXPECT_EQ(0u, port->getTxQueueSize());
    }
    // The restarted thread sends only what is queued after the close.
    port->stopTxThread();
    if (!ended)
        queued.get();
    const std::string marker = "11 00 BC E0 00 00 09 02 01 00 81";
    port->startTxThread(0);
    port->send(std::make_shared<zadode::access::TelegramPacket>(bytes(marker)));
    sim.waitHostCemi("11 00 BC E0 00 00 09 02", 10.0, since);
    EXPECT_EQ(std::vector<std::string>{marker}, sentSince(since));
    port->stopTxThread();
}

// A request the transmit thread is already sending (its confirmation comes
// late) goes on as usual after the close: confirmed and answered.
TEST_F(ServicePortClose, LetsARequestInTransmissionGoOnAsUsual)
{
    rule(R"({"apci":981})", R"({"src":"1.1.5","apci":982,"data":"00 0B 10 01 00 FA 11 22 33 44"})");
    sim.ldataCon("delayed", 1, 0.5);
    port->startTxThread(0);
    const std::size_t since = sim.mark();
    auto sending = readInBackground();
    sim.waitHostCemi("11", 10.0, since);
    servicePort->close();
    EXPECT_EQ(0, sending.get());
    EXPECT_EQ(1u, sentSince(since).size());
    port->stopTxThread();
}

// A close that the pause after a confirmed address write sees ends the pause;
// the write is reported done. (Closed before the run, so the pause is sure to
// see it; without the transmit thread the write itself still goes out.)
TEST_F(ServicePortClose, DuringThePauseAfterAnAddressWriteKeepsTheWriteDone)
{
    typedef std::shared_ptr<ServicePort> Port;
    const std::vector<unsigned char> serial = bytes(kSerial);
    const std::vector<unsigned char> domain = bytes(kDomain);
    struct Case {
        const char* name;
        std::function<bool(const Port&)> run;
    };
    const Case cases[] = {
        {"IndividualAddressProgModeWrite",
            [](const Port& p) { return IndividualAddressProgModeWrite(p).run(0x1105, false, false, 0); }},
        {"IndividualAddressSerialNumberWrite",
            [&](const Port& p) { return IndividualAddressSerialNumberWrite(p).run(serial, 0x1106, false); }},
        {"DomainAddressSerialNumberWrite",
            [&](const Port& p) { return DomainAddressSerialNumberWrite(p).run(serial, domain, false); }},
        {"DomainAddressProgModeWrite",
            [&](const Port& p) { return DomainAddressProgModeWrite(p).run(domain, false, false, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t since = sim.mark();
        auto closed = std::make_shared<ServicePort>(port);
        closed->close();
        try {
            EXPECT_TRUE(c.run(closed));
        } catch (const Poco::Exception& e) {
            ADD_FAILURE() << e.code() << " " << e.displayText();
        }
        EXPECT_EQ(1u, sentSince(since).size());
    }
}

// A queue-only service port, as a stop uses it: with the transmit thread
// waiting a minute before each frame, the broadcast returns once queued and
// is not failed for want of its confirmation; the queue then holds it once.
TEST_F(ServicePortClose, AQueueOnlyRequestIsQueuedOnceAndNotAwaited)
{
    servicePort->setQueueOnly(true);
    port->startTxThread(60000);
    auto queued = std::async(std::launch::async, [this] {
        NetworkParameterWriteBroadcast write(servicePort);
        try {
            write.run(0x3D, 0x0A, std::vector<unsigned char>{0x02});
        } catch (const Poco::Exception& e) {
            return e.code();
        }
        return 0;
    });
    const bool returned = queued.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the queue-only request waited for the transmit thread";
    port->stopTxThread();
    if (returned)
        EXPECT_EQ(0, queued.get());
    else
        queued.get();
    EXPECT_EQ(1u, port->getTxQueueSize());
}

// A request made on a closed service port while the transmit thread runs
// without a pause is never queued, so the thread cannot send it before the
// give-up is seen: it fails as cancelled and the line carries nothing.
TEST_F(ServicePortClose, ARequestOnAClosedServicePortIsNeverSent)
{
    port->startTxThread(0);
    servicePort->close();
    const std::size_t since = sim.mark();
    for (int round = 0; round < 20; ++round)
        EXPECT_EQ(8195, readInBackground().get()) << "round " << round;
    port->stopTxThread();
    // Anything sent would have gone out by now, ahead of this marker.
    const std::string marker = "11 00 BC E0 00 00 09 02 01 00 81";
    port->send(std::make_shared<zadode::access::TelegramPacket>(bytes(marker)));
    sim.waitHostCemi("11 00 BC E0 00 00 09 02", 10.0, since);
    EXPECT_EQ(std::vector<std::string>{marker}, sentSince(since));
}
