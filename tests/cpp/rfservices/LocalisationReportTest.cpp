// The localisation report listener: which frames it accepts, its renewal of
// the localisation mode, and its tear-down from every thread, its own
// callback included.
#include "RfFixture.h"

#include "services/report/LocalisationReport.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Event.h>
#include <Poco/Runnable.h>
#include <Poco/ThreadPool.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

using namespace rftest;
using namespace zadode::services;

namespace {

const char* const kOn = "11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 01";
const char* const kOff = "11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 00";

typedef std::pair<unsigned short, unsigned short> Report;

// The reports a callback received, with a bounded wait for them.
class Reports {
public:
    LocalisationReport::Callback callback()
    {
        return [this](unsigned short address, unsigned short channel) { add(address, channel); };
    }
    void add(unsigned short address, unsigned short channel)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.emplace_back(address, channel);
        changed_.notify_all();
    }
    // Waits up to 5 s for `count` reports; returns what there is.
    std::vector<Report> wait(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return reports_.size() >= count; });
        return reports_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
};

// A report as a device sends it: A_NetworkParameter_Response from 1.1.5.
std::string report(const std::string& data, const std::string& extra = "")
{
    return R"({"cmd":"inject","src":"1.1.5","apci":987,"rf":true,"data":")" + data + "\"" + extra + "}";
}

} // namespace

class LocalisationReports : public ServiceFixture {
protected:
    // Localisation-mode broadcasts the library sent since `since`.
    std::vector<std::string> switches(std::size_t since)
    {
        std::vector<std::string> found;
        for (const std::string& s : sentSince(since))
            if (s == kOn || s == kOff)
                found.push_back(s);
        return found;
    }
    // Waits up to 5 s until the port's transmit queue holds `count` frames.
    bool txQueueHolds(std::size_t count)
    {
        for (int i = 0; i < 500 && port->getTxQueueSize() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return port->getTxQueueSize() == count;
    }
};

TEST_F(LocalisationReports, AcceptsOnlyObject18Property61WithThreeOctetsInAnIndication)
{
    Reports got;
    LocalisationReport listener(got.callback(), port, false);
    const struct {
        const char* name;
        std::string command;
    } refused[] = {
        {"two octets", report("00 12 3D 12 34")},
        {"four octets", report("00 12 3D 00 12 34 56")},
        {"property 60", report("00 12 3C 00 12 34")},
        {"property 62", report("00 12 3E 00 12 34")},
        {"object type 19", report("00 13 3D 00 12 34")},
        {"L_Data.con", report("00 12 3D 00 12 34", R"(,"code":46)")},
        {"L_Data.req", report("00 12 3D 00 12 34", R"(,"code":17)")},
        {"A_NetworkParameter_Read", R"({"cmd":"inject","src":"1.1.5","apci":986,"data":"00 12 3D 00 12 34"})"},
        {"A_NetworkParameter_Write", R"({"cmd":"inject","src":"1.1.5","apci":996,"data":"00 12 3D 00 12 34"})"},
        {"payload cut after the object type", report("00 12")},
    };
    for (const auto& r : refused)
        sim.call(r.command);
    // Accepted: the first octet is not looked at, nor the destination.
    sim.call(report("00 12 3D 00 12 34"));
    sim.call(report("00 12 3D FF 01 00", R"(,"dst":"0/0/0","group":true)"));
    sim.call(R"({"cmd":"inject","src":"1.1.6","apci":987,"data":"00 12 3D 7F 00 02"})");
    EXPECT_EQ((std::vector<Report>{{0x1105, 0x1234}, {0x1105, 256}, {0x1106, 2}}), got.wait(3));
    // Nothing was sent: no renewal without the timer.
    EXPECT_TRUE(switches(0).empty());
}

TEST_F(LocalisationReports, RenewalSwitchesOnAtOnceAndOffWhenStopped)
{
    // The real period: the first switch-on comes at once.
    std::size_t since = sim.mark();
    auto listener = std::make_unique<LocalisationReport>(Reports().callback(), port, true);
    sim.waitHostCemi(kOn, 5.0, since);
    listener->disconnect();
    EXPECT_EQ((std::vector<std::string>{kOn, kOff}), switches(since));
    // Destroying it sends the switch-off again.
    since = sim.mark();
    listener.reset();
    EXPECT_EQ(std::vector<std::string>{kOff}, switches(since));

    // Never started: no broadcast at all.
    since = sim.mark();
    LocalisationReport quiet(Reports().callback(), port, false);
    quiet.disconnect();
    quiet.stopTimer();
    EXPECT_TRUE(switches(since).empty());
}

TEST_F(LocalisationReports, ShortenedRenewalRunsWhileSignalsAreOffAndReconnectRestartsIt)
{
    port->enableSignals(false);
    LocalisationReport listener;
    listener.setRenewalPeriod(100);
    std::size_t since = sim.mark();
    listener.connect(Reports().callback(), port, true);
    sim.waitFrames("host", "data", kOn, 3, 5.0, since);

    // A second connect: one switch-off, then the switch-on at once.
    since = sim.mark();
    listener.connect(Reports().callback(), port, true);
    sim.waitFrames("host", "data", kOn, 1, 5.0, since);
    std::vector<std::string> seen = switches(since);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(kOff, seen[0]);
    EXPECT_EQ(kOn, seen[1]);

    // Stopping waits for a renewal in progress: the switch-off is the last.
    since = sim.mark();
    listener.stopTimer();
    seen = switches(since);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(kOff, seen.back());
    EXPECT_FALSE(port->areSignalsEnabled());

    // A failed renewal ends that renewal only.
    since = sim.mark();
    sim.ldataCon("negative", 2);
    listener.startTimer();
    sim.waitFrames("host", "data", kOn, 3, 5.0, since);
    listener.disconnect();
}

TEST_F(LocalisationReports, RenewalWaitsForThePortToOpen)
{
    simtest::SimTransceiver other;
    auto closed = std::make_shared<zadode::access::FT12_SerialPort>(true);
    LocalisationReport listener;
    listener.setRenewalPeriod(100);
    listener.connect(Reports().callback(), closed, true);
    // Nothing can go out on a closed port; the renewal goes on meanwhile.
    const std::size_t since = other.mark();
    closed->open(other.slavePath());
    other.waitHostCemi(kOn, 5.0, since);
    listener.disconnect();
    other.waitHostCemi(kOff, 5.0, since);
}

TEST_F(LocalisationReports, TearDownFromInsideItsOwnCallback)
{
    // Disconnect, then destruction, each from inside the callback: no
    // deadlock, nothing touched afterwards (the sanitizer build checks).
    Reports sentinel;
    LocalisationReport after(sentinel.callback(), port, false);

    // Atomic: the race sanitizer cannot see that the report sent through the
    // simulator orders this store before the callback's load.
    std::atomic<LocalisationReport*> victim{nullptr};
    int calls = 0;
    victim = new LocalisationReport(
        [&](unsigned short, unsigned short) {
            ++calls;
            victim.load()->disconnect();
            delete victim.load();
            victim = nullptr;
        },
        port, true);
    sim.call(report("00 12 3D 00 00 01"));
    sim.call(report("00 12 3D 00 00 02"));
    EXPECT_EQ(2u, sentinel.wait(2).size());
    EXPECT_EQ(1, calls);
    EXPECT_EQ(nullptr, victim);
}

TEST_F(LocalisationReports, DisconnectFromAnotherThreadWaitsForARunningCallback)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    bool finished = false;
    LocalisationReport listener(
        [&](unsigned short, unsigned short) {
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            finished = true;
        },
        port, false);
    sim.call(report("00 12 3D 00 00 01"));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return entered; }));
    }
    bool finishedWhenReturned = false;
    Background disconnecting([&] {
        listener.disconnect();
        std::lock_guard<std::mutex> lock(mutex);
        finishedWhenReturned = finished;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let it reach its wait
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    disconnecting.join();
    EXPECT_TRUE(finishedWhenReturned);
}

TEST_F(LocalisationReports, AFailedConnectLeavesItDisconnected)
{
    Reports first;
    Reports sentinel;
    LocalisationReport after(sentinel.callback(), port, false);
    LocalisationReport listener(first.callback(), port, true);
    sim.waitHostCemi(kOn, 5.0);

    // No port: the previous renewal is switched off, and nothing listens.
    std::size_t since = sim.mark();
    EXPECT_THROW(listener.connect(first.callback(), nullptr, true), Poco::NullPointerException);
    EXPECT_EQ(std::vector<std::string>{kOff}, switches(since));
    sim.call(report("00 12 3D 00 00 01"));
    EXPECT_EQ(1u, sentinel.wait(1).size());
    EXPECT_TRUE(first.wait(0).empty());

    // The switch-off of the previous renewal fails: raised, and disconnected.
    listener.connect(first.callback(), port, true);
    sim.waitHostCemi(kOn, 5.0, since);
    sim.ldataCon("negative", 1, 0.5, kOff);
    EXPECT_THROW(listener.connect(first.callback(), port, false), NegativeConfirmException);
    sim.call(report("00 12 3D 00 00 02"));
    EXPECT_EQ(2u, sentinel.wait(2).size());
    EXPECT_TRUE(first.wait(0).empty());

    // An empty callback is accepted (with a warning) and delivers nothing.
    listener.connect(LocalisationReport::Callback(), port, false);
    sim.call(report("00 12 3D 00 00 03"));
    EXPECT_EQ(3u, sentinel.wait(3).size());

    // No renewal thread can be started (none runs, so this connect starts it): raised, and
    // disconnected; the next try connects.
    RenewalSchedule::instance().setStartHookForTest(
        [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
    since = sim.mark();
    try {
        listener.connect(first.callback(), port, true);
        ADD_FAILURE() << "connected without a renewal thread";
    } catch (const Poco::SystemException& e) {
        EXPECT_EQ("System exception: Cannot start the localisation renewal thread: Resource temporarily unavailable",
            e.displayText());
    }
    RenewalSchedule::instance().setStartHookForTest(nullptr);
    sim.call(report("00 12 3D 00 00 04"));
    EXPECT_EQ(4u, sentinel.wait(4).size());
    EXPECT_TRUE(first.wait(0).empty());
    EXPECT_EQ(std::vector<std::string>{kOff}, switches(since)); // of the renewal started before, no switch-on
    listener.connect(first.callback(), port, true);
    sim.waitHostCemi(kOn, 5.0, since);
    sim.call(report("00 12 3D 00 00 05"));
    EXPECT_EQ(1u, first.wait(1).size());
}

namespace {

// Holds every free thread of POCO's default pool until released.
class DefaultPoolHog : public Poco::Runnable {
public:
    DefaultPoolHog()
    {
        for (;;) {
            try {
                Poco::ThreadPool::defaultPool().start(*this);
            } catch (const Poco::NoThreadAvailableException&) {
                break;
            }
        }
    }
    ~DefaultPoolHog()
    {
        release_.set();
        Poco::ThreadPool::defaultPool().joinAll();
    }
    void run() override { release_.wait(); }

private:
    Poco::Event release_{false}; // manual reset
};

} // namespace

TEST_F(LocalisationReports, ManyRenewalsRunBesideAFullDefaultPool)
{
    // More reports than POCO's default pool has threads, while another user
    // holds all of that pool: each connects, switches on and hears reports.
    const std::size_t count = 24;
    DefaultPoolHog hog;
    std::vector<Reports> got(count);
    std::vector<std::unique_ptr<LocalisationReport>> listeners;
    const std::size_t since = sim.mark();
    for (std::size_t i = 0; i < count; ++i) {
        listeners.push_back(std::make_unique<LocalisationReport>());
        listeners.back()->setRenewalPeriod(200);
        ASSERT_NO_THROW(listeners.back()->connect(got[i].callback(), port, true)) << "report " << i;
    }
    // Every report renews: each switched on at once, and then again.
    sim.waitFrames("host", "data", kOn, 2 * count, 20.0, since);
    sim.call(report("00 12 3D 00 00 07"));
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ((std::vector<Report>{{0x1105, 7}}), got[i].wait(1)) << "report " << i;

    // Each stop switches off once more after its last renewal.
    const std::size_t stopped = sim.mark();
    for (auto& listener : listeners)
        listener->disconnect();
    std::vector<std::string> seen = switches(stopped);
    ASSERT_GE(seen.size(), count);
    EXPECT_EQ(kOff, seen.back());
    EXPECT_EQ(count, static_cast<std::size_t>(std::count(seen.begin(), seen.end(), std::string(kOff))));
}

TEST_F(LocalisationReports, StoppingOneRenewalDoesNotWaitForAnotherReportsExchange)
{
    // The renewal on the other port waits for a late confirmation while this
    // report stops: its stop returns, with its switch-off sent, meanwhile.
    simtest::SimTransceiver other;
    auto otherPort = std::make_shared<zadode::access::FT12_SerialPort>(true);
    otherPort->open(other.slavePath());
    otherPort->setLDataConfirmTimeout(60000);
    other.ldataCon("delayed", 1, 30.0, kOn);

    LocalisationReport here(Reports().callback(), port, true);
    sim.waitHostCemi(kOn, 5.0);
    const std::size_t pending = other.mark();
    LocalisationReport there(Reports().callback(), otherPort, true);
    other.waitHostCemi(kOn, 5.0, pending);

    const std::size_t since = sim.mark();
    here.disconnect();
    EXPECT_EQ(std::vector<std::string>{kOff}, switches(since));
    // The other exchange is still under way: its confirmation has not come.
    EXPECT_TRUE(other.frames("sim", "data", "2E", pending).empty());
    // Closing its port ends that exchange.
    otherPort->close();
}

TEST_F(LocalisationReports, WithTheTransmitThreadAStopQueuesEachSwitchOffOnceAndWaitsForNone)
{
    // A minute before each frame: the connect's switch-on waits in the queue,
    // and the stop must neither wait for it nor for its own switch-offs.
    port->startTxThread(60000);
    const std::size_t since = sim.mark();
    auto listener = std::make_unique<LocalisationReport>(Reports().callback(), port, true);
    ASSERT_TRUE(txQueueHolds(1));
    auto stopped = std::async(std::launch::async, [&] {
        listener->disconnect();
        listener.reset();
    });
    const bool returned = stopped.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the stop waited for the transmit thread";
    if (returned)
        EXPECT_EQ(3u, port->getTxQueueSize()); // the switch-on, and a switch-off for the disconnect and the destruction
    port->stopTxThread();
    stopped.get();
    // Then at the thread's pace: each once, in that order.
    port->startTxThread(0);
    sim.waitFrames("host", "data", kOff, 2, 10.0, since);
    port->stopTxThread();
    EXPECT_EQ((std::vector<std::string>{kOn, kOff, kOff}), switches(since));
}

TEST_F(LocalisationReports, ASwitchWaitingInOnePortsTransmitQueueHoldsUpNoRenewalOfAnotherPort)
{
    // This port sends a frame a minute; its report's switch-on waits in its queue.
    port->startTxThread(60000);
    LocalisationReport here(Reports().callback(), port, true);
    ASSERT_TRUE(txQueueHolds(1));
    // A report on another port renews every 100 ms meanwhile.
    simtest::SimTransceiver other;
    auto otherPort = std::make_shared<zadode::access::FT12_SerialPort>(true);
    otherPort->open(other.slavePath());
    LocalisationReport there;
    there.setRenewalPeriod(100);
    const std::size_t since = other.mark();
    there.connect(Reports().callback(), otherPort, true);
    EXPECT_NO_THROW(other.waitFrames("host", "data", kOn, 5, 20.0, since));
    there.disconnect();
    port->stopTxThread();
}
