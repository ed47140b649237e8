// Discovery of unconfigured devices: the search in the all-zero RF domain,
// the address written back on every exit, one discovery per port at a time,
// and the inputs refused before the domain address is touched.
#include "RfFixture.h"

#include "services/FindUnconfiguredDevices.h"
#include "zadode/services/ServicesException.h"

#include <chrono>
#include <future>

using namespace rftest;
using namespace zadode::services;

namespace {

const char* const kRfRequest = "11 00 9C 60 00 00 05 FF 05 03 D5 00 0B 10 01";
const char* const kTpRequest = "11 00 9C 60 00 00 02 FF 05 03 D5 00 0B 10 01";
const char* const kZero = "00 00 00 00 00 00";
const char* const kSn1 = "00 FA 00 00 00 01";
const char* const kSn2 = "00 FA 00 00 00 02";
const char* const kSn3 = "00 FA 00 00 00 03";
const char* const kSn4 = "00 FA 00 00 00 04";

// The library's writes of the RF domain address (PID 82) and its
// serial-number searches, in the order they reached the transceiver.
std::vector<std::string> domainSteps(simtest::SimTransceiver& sim, std::size_t since)
{
    const std::string write = "F6 00 00 01 52 10 01 ";
    std::vector<std::string> steps;
    for (const simtest::Bytes& cemi : sim.hostCemi("", since)) {
        const std::string hex = hexString(cemi);
        if (hex.compare(0, write.size(), write) == 0)
            steps.push_back("domain " + hex.substr(write.size()));
        else if (hex == kRfRequest || hex == kTpRequest)
            steps.push_back("search");
        else if (hex.compare(0, 2, "FC") == 0)
            continue; // management reads: the read-back of a write, the mask version
        else
            steps.push_back(hex);
    }
    return steps;
}

std::string domain(const char* hex)
{
    return std::string("domain ") + hex;
}

} // namespace

class UnconfiguredDevices : public ServiceFixture {
protected:
    void expectDomainRestored()
    {
        EXPECT_EQ(kDomain, sim.property(0, 82));
        EXPECT_EQ(bytes(kDomain), port->getRfDomainAddress());
    }
    void waitForSearch(std::size_t since) { sim.waitHostCemi(kRfRequest, 5.0, since); }
};

TEST_F(UnconfiguredDevices, SearchesInTheZeroDomainAndCollectsEveryAnswerInArrivalOrder)
{
    port->enableSignals(false);
    // Unconfigured devices answer only while the transceiver is in the zero domain.
    sim.call(std::string(R"({"cmd":"rf_unconfigured","sns":[")") + kSn1 + R"(",")" + kSn2 + R"(",")" + kSn3 +
             R"("],"spacing":0.05})");
    sim.call(std::string(R"({"cmd":"rf_unconfigured","sn":")") + kSn4 + R"(","delay":0.2,"count":2})");

    FindUnconfiguredDevices find(servicePort);
    EXPECT_TRUE(FindUnconfiguredDevices_Out(find).getSerialNumbers().empty());
    const std::size_t since = sim.mark();
    EXPECT_TRUE(find.run(16, 500));
    EXPECT_EQ((ByteLists{bytes(kSn1), bytes(kSn2), bytes(kSn3), bytes(kSn4), bytes(kSn4)}),
              FindUnconfiguredDevices_Out(find).getSerialNumbers());
    EXPECT_EQ((std::vector<std::string>{domain(kZero), "search", domain(kDomain)}), domainSteps(sim, since));
    expectDomainRestored();
    EXPECT_FALSE(port->areSignalsEnabled());
    expectCleanDissection(sim);
}

TEST_F(UnconfiguredDevices, TakesOneElementOfSixOctetsFromAnySenderAndTp1LeavesTheDomainAlone)
{
    const std::string answers = std::string("[") +
        R"({"src":"0x05FF","apci":982,"data":"00 0B 20 01 00 FA 00 00 00 09 00 FA 00 00 00 0A"},)" // two elements
        R"({"src":"0x05FF","apci":982,"data":"00 0B 10 01 00 FA 00 09"},)" // four octets
        R"({"src":"0x05FF","apci":983,"data":"00 0B 10 01 00 FA 00 00 00 0B"},)" // another service
        R"({"src":"1.1.9","apci":982,"data":"00 0C 10 01 )" + kSn2 + R"("},)" // another property, another sender
        R"({"src":"0x05FF","apci":982,"data":"00 0B 10 01 )" + kSn1 + R"("}])";
    rule(R"({"apdu":"03 D5 00 0B"})", answers);
    FindUnconfiguredDevices find(servicePort);
    std::size_t since = sim.mark();
    EXPECT_TRUE(find.runFindRfDevices(300));
    EXPECT_EQ((ByteLists{bytes(kSn2), bytes(kSn1)}), FindUnconfiguredDevices_Out(find).getSerialNumbers());
    EXPECT_EQ((std::vector<std::string>{domain(kZero), "search", domain(kDomain)}), domainSteps(sim, since));

    // Twisted pair: 0x02FF, and the RF domain address is neither read nor written.
    since = sim.mark();
    EXPECT_TRUE(find.runFindTpDevices(300));
    EXPECT_EQ(0x02FF, find.getMediumSpecifiedIndividualAddress());
    EXPECT_EQ(std::vector<std::string>{"search"}, domainSteps(sim, since));
    EXPECT_TRUE(sim.hostCemi("FC 00 00 01 52", since).empty());
    EXPECT_EQ(std::vector<std::string>{kTpRequest}, sentSince(since));

    // Nobody answering is no failure.
    clearRules();
    EXPECT_TRUE(find.run(16, 0));
    EXPECT_TRUE(FindUnconfiguredDevices_Out(find).getSerialNumbers().empty());
}

TEST_F(UnconfiguredDevices, EveryFailureWritesTheAddressBackAndKeepsTheLastResult)
{
    port->enableSignals(false);
    sim.call(std::string(R"({"cmd":"rf_unconfigured","sn":")") + kSn1 + "\"}");
    FindUnconfiguredDevices find(servicePort);
    ASSERT_TRUE(find.run(16, 200));
    const ByteLists found{bytes(kSn1)};

    struct Case {
        const char* name;
        std::function<void()> fault; // before the run
        bool cancel; // during the wait
        int code;
        bool searched;
    };
    const Case cases[] = {
        {"negative confirmation", [&] { sim.ldataCon("negative", 1, 0.5, kRfRequest); }, false, 8196, true},
        {"no confirmation (transmit thread)",
            [&] {
                port->startTxThread(0);
                sim.ldataCon("none", 1, 0.5, kRfRequest);
            },
            false, 8196, true},
        {"cancelled during the wait", [] {}, true, 8195, true},
        {"zero address not written", [&] { sim.failProperty(0, 82, "write", "negative", 0x05, 1); }, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        const std::size_t since = sim.mark();
        int code = 0;
        {
            Background running([&] { find.run(16, c.cancel ? 60000 : 200); });
            if (c.cancel) {
                waitForSearch(since);
                find.cancel();
            }
            try {
                running.join();
            } catch (const Poco::Exception& e) {
                code = e.code();
            }
        }
        if (c.code >= 0) {
            EXPECT_EQ(c.code, code);
        } else {
            EXPECT_NE(0, code);
        }
        if (port->isTxThreadRunning()) {
            // The search request may still be queued when the run fails; a
            // stop would keep it there, and the next case's request would
            // meet its missing confirmation.
            waitForSearch(since);
            port->stopTxThread();
        }
        const std::vector<std::string> steps = domainSteps(sim, since);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(domain(kZero), steps.front());
        EXPECT_EQ(domain(kDomain), steps.back());
        EXPECT_EQ(c.searched ? 3u : 2u, steps.size());
        expectDomainRestored();
        EXPECT_EQ(found, FindUnconfiguredDevices_Out(find).getSerialNumbers());
        EXPECT_FALSE(port->areSignalsEnabled());
    }

    // The write-back itself fails after a search: that failure is raised and
    // the answers are not stored.
    sim.call(std::string(R"({"cmd":"rf_unconfigured","sn":")") + kSn2 + "\"}");
    const std::size_t since = sim.mark();
    Background running([&] { find.run(16, 500); });
    waitForSearch(since);
    sim.failProperty(0, 82, "write", "negative", 0x05, 1);
    EXPECT_THROW(running.join(), Poco::Exception);
    EXPECT_EQ(found, FindUnconfiguredDevices_Out(find).getSerialNumbers());
}

TEST_F(UnconfiguredDevices, BadInputIsRefusedBeforeTheDomainAddressIsTouched)
{
    struct Case {
        const char* name;
        unsigned short medium;
        unsigned int wait;
        const char* key;
    };
    const Case cases[] = {
        {"medium 3", 3, 100, "input.MediumType"},
        {"medium 0", 0, 100, "input.MediumType"},
        {"wait time 2^31 ms", 16, 0x80000000u, "input.WaitTime"},
        {"wait time 2^32 - 1 ms", 16, 0xFFFFFFFFu, "input.WaitTime"},
    };
    const std::size_t since = sim.mark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindUnconfiguredDevices find(servicePort);
        try {
            find.run(c.medium, c.wait);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidInputParameterException& e) {
            EXPECT_EQ(8197, e.code());
            EXPECT_EQ(std::string("Invalid input parameter: ") + c.key, e.displayText());
        }
        EXPECT_EQ(8197, find.getErrorCode());
    }
    // A service port without a KNX port.
    FindUnconfiguredDevices unconnected(std::make_shared<ServicePort>(nullptr));
    EXPECT_THROW(unconnected.run(16, 100), AccessPortNotSetException);
    EXPECT_EQ(8205, unconnected.getErrorCode());
    EXPECT_TRUE(sim.hostCemi("", since).empty());
}

TEST_F(UnconfiguredDevices, OneDiscoveryPerPortAndADomainChangeWaitsForTheRestore)
{
    sim.call(std::string(R"({"cmd":"rf_unconfigured","sn":")") + kSn1 + "\"}");
    auto otherServicePort = std::make_shared<ServicePort>(port);

    // Two discoveries on two service ports: the second waits for the first.
    FindUnconfiguredDevices first(servicePort);
    FindUnconfiguredDevices second(otherServicePort);
    std::size_t since = sim.mark();
    {
        Background a([&] { first.run(16, 600); });
        waitForSearch(since);
        Background b([&] { second.run(16, 200); });
        a.join();
        b.join();
    }
    EXPECT_EQ(ByteLists{bytes(kSn1)}, FindUnconfiguredDevices_Out(first).getSerialNumbers());
    EXPECT_EQ(ByteLists{bytes(kSn1)}, FindUnconfiguredDevices_Out(second).getSerialNumbers());
    EXPECT_EQ((std::vector<std::string>{domain(kZero), "search", domain(kDomain), domain(kZero), "search",
                  domain(kDomain)}),
        domainSteps(sim, since));
    expectDomainRestored();

    // A new address from outside during a search is written after the restore.
    const char* const chosen = "00 00 CA FE 00 07";
    since = sim.mark();
    {
        Background a([&] { first.run(16, 600); });
        waitForSearch(since);
        Background change([&] { port->setRfDomainAddress(bytes(chosen)); });
        a.join();
        change.join();
    }
    EXPECT_EQ((std::vector<std::string>{domain(kZero), "search", domain(kDomain), domain(chosen)}),
        domainSteps(sim, since));
    EXPECT_EQ(chosen, sim.property(0, 82));
    EXPECT_EQ(bytes(chosen), port->getRfDomainAddress());
    port->setRfDomainAddress(bytes(kDomain));

    // A discovery waiting for the lock is cancelled without touching anything.
    since = sim.mark();
    Background a([&] { first.run(16, 60000); });
    waitForSearch(since);
    Background b([&] { second.run(16, 100); });
    for (int i = 0; i < 500 && !second.isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    second.cancel();
    try {
        b.join();
        ADD_FAILURE() << "the waiting discovery was not cancelled";
    } catch (const OperationCancelledException&) {
    }
    first.cancel();
    EXPECT_THROW(a.join(), OperationCancelledException);
    EXPECT_EQ((std::vector<std::string>{domain(kZero), "search", domain(kDomain)}), domainSteps(sim, since));
    expectDomainRestored();
}

TEST_F(UnconfiguredDevices, AStopBehindALongTransmitPauseQueuesTheWriteBackOnceWithoutWaitingForIt)
{
    // Zeroing, its read-back and the search go out at a short pause; then the
    // pause becomes far longer than the bound below.
    port->startTxThread(200);
    FindUnconfiguredDevices find(servicePort);
    const std::size_t since = sim.mark();
    std::future<void> running = std::async(std::launch::async, [&] { find.run(16, 0x7FFFFFFF); });
    waitForSearch(since);
    port->startTxThread(60000);
    const std::size_t stop = sim.mark();
    servicePort->close();
    ASSERT_EQ(std::future_status::ready, running.wait_for(std::chrono::seconds(20)))
        << "the stop waits for the transmit pause";
    EXPECT_THROW(running.get(), OperationCancelledException);
    // Held again at once; the write back goes out once, at the thread's pace,
    // and is not read back.
    EXPECT_EQ(bytes(kDomain), port->getRfDomainAddress());
    const std::vector<std::string> steps = domainSteps(sim, stop);
    EXPECT_TRUE(steps.empty() || steps == std::vector<std::string>{domain(kDomain)});
    EXPECT_TRUE(sim.hostCemi("FC 00 00 01 52", stop).empty());
    const std::vector<std::string> all = domainSteps(sim, since);
    ASSERT_LE(2u, all.size());
    EXPECT_EQ((std::vector<std::string>{domain(kZero), "search"}), std::vector<std::string>(all.begin(), all.begin() + 2));
    port->stopTxThread();
}
