// A cancel before the transfer: asked for while the run waits for a device
// that does not answer, or while it pauses, it ends the run after the
// exchange under way, switches no further device and reports nothing.
#include "support/UpdateRun.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

using namespace updatetest;

namespace {

const unsigned short Ia1 = 0x1101, Ia2 = 0x1102;
const char* const Sn1 = "00 FA 00 00 00 01";
const char* const Sn2 = "00 FA 00 00 00 02";

// Waits (bounded) until the library has sent a telegram that `match` accepts.
bool waitSent(UpdateRun& run, const std::function<bool(const SentTelegram&)>& match)
{
    for (int i = 0; i < 3000; ++i) {
        const std::vector<SentTelegram> sent = run.sent();
        if (std::any_of(sent.begin(), sent.end(), match))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool isPropertyAccess(const SentTelegram& t)
{
    return t.apci == 0x3D7 || t.apci == 0x3D5;
}

struct CancelCase {
    const char* name;
    std::function<void(UpdateRun&)> setUp;
    // The telegram after which the cancel comes: the run then waits for an
    // answer that does not come, or pauses.
    std::function<bool(const SentTelegram&)> cancelAfter;
    // Where the second device is left: switched to its update stack or not yet.
    const char* secondStack;
};

TEST(UpdateCancel, ACancelBeforeTheTransferEndsTheRunAfterTheExchangeUnderWay)
{
    const CancelCase cases[] = {
        {"the first device of the preparation does not answer",
            [](UpdateRun& run) {
                // Known to the engine only: nothing answers for it.
                const Bytes serial = hexBytes(Sn1);
                p_ICDeviceType rec(
                    CreateCDeviceClassInstance(std::vector<unsigned char>(serial.begin(), serial.end()), Ia1));
                run.engine->addDevice(rec->p_getInstance());
                run.addDevice(Ia2, Sn2);
            },
            [](const SentTelegram& t) { return t.apci == 0x3D7 && t.dst == Ia1; }, "standard"},
        {"the pause after the switch to the update stack",
            [](UpdateRun& run) {
                CUpdate::Pauses p = CUpdate::getPauses();
                p.afterStart = 60000;
                CUpdate::setPauses(p);
                run.addDevice(Ia1, Sn1);
                run.addDevice(Ia2, Sn2);
            },
            [](const SentTelegram& t) { return t.apci == 0x3F6 && t.subType == 0x16; }, "update"},
        {"the first device fails its test and reboots without answering",
            [](UpdateRun& run) {
                run.addDevice(Ia1, Sn1, ",\"reboot\":60");
                run.fault(Ia1, "\"refuse\":{\"0x1D\":\"silent\"}");
                run.addDevice(Ia2, Sn2);
            },
            [](const SentTelegram& t) { return t.apci == 0x3D5 && t.dst == Ia1 && t.payload.size() > 1
                                            && t.payload[1] == 221; },
            "update"},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRun run;
        c.setUp(run);
        ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(300, 20)}})));
        ASSERT_TRUE(waitSent(run, c.cancelAfter));
        const std::size_t since = run.sim.mark();
        const std::vector<std::string> reportedBefore = run.listener.calls();

        EXPECT_NO_THROW(run.engine->cancel()) << "the first cancel succeeds";
        EXPECT_FALSE(run.engine->isRunning());

        // At most the try that may have begun just before the cancel, and
        // nothing for the second device nor any further step.
        const std::vector<SentTelegram> after = run.sent(since);
        EXPECT_LE(after.size(), 1u);
        for (const SentTelegram& t : after) {
            EXPECT_NE(t.dst, Ia2) << t.describe();
            EXPECT_TRUE(isPropertyAccess(t)) << t.describe();
        }
        EXPECT_EQ(run.listener.calls(), reportedBefore) << "a cancelled run reports nothing more";
        EXPECT_EQ(run.stack(Ia2), c.secondStack);
        CUpdate::setPauses(UpdateRun::fastPauses());
    }
}

// A listener call that blocks on the update thread: what the 10 s wait is for.
class BlockingListener : public RecordingListener {
public:
    void initVal(int v) override
    {
        RecordingListener::initVal(v);
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [this] { return released; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        cond.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable cond;
    bool released = false;
};

TEST(UpdateCancel, ACancelGivesUpAfterTenSecondsWhileAListenerCallBlocksTheRun)
{
    UpdateRun run;
    BlockingListener listener;
    run.engine->setUpdateObject(&listener);
    run.addDevice(Ia1, Sn1);
    const std::size_t since = run.sim.mark();
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(200, 21)}})));
    ASSERT_TRUE(listener.waitFor("initVal"));
    EXPECT_THROW(run.engine->cancel(), Poco::TimeoutException);
    EXPECT_TRUE(run.engine->isRunning());
    listener.release();
    run.engine->cancel(); // the run leaves at its first check
    EXPECT_FALSE(run.engine->isRunning());
    EXPECT_TRUE(run.sent(since).empty()) << "a run cancelled before its first step sends nothing";
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"initVal 1"}));
}

} // namespace

// With the transmit thread pausing a minute before each frame, a cancel does
// not wait for it: the request still queued is taken back and never sent,
// the run ends as any cancel ends it, and the cancel returns well inside its
// 10 s wait (which otherwise gives up with a time-out).
struct PacedCase {
    const char* name;
    // Sent at the thread's usual pace before the long pause begins.
    std::function<bool(const SentTelegram&)> pacedUntil;
    const char* secondStack;
};

TEST(UpdateCancel, ACancelTakesBackTheRequestQueuedForThePacedTransmitThread)
{
    const PacedCase cases[] = {
        {"the first request waits for the pause", nullptr, "standard"},
        {"a request of the test phase waits for the pause",
            [](const SentTelegram& t) { return t.apci == 0x3F6 && t.subType == 0x16; }, "update"},
    };
    for (const PacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRun run;
        run.addDevice(Ia1, Sn1);
        run.addDevice(Ia2, Sn2);
        run.port->startTxThread(c.pacedUntil ? 0 : 60000);
        ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(300, 22)}})));
        if (c.pacedUntil) {
            ASSERT_TRUE(waitSent(run, c.pacedUntil));
            run.port->startTxThread(60000);
        }
        // A request waits in the queue (at most one more leaves before the long pause).
        for (int i = 0; i < 3000 && run.port->getTxQueueSize() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(1u, run.port->getTxQueueSize());
        const std::size_t since = run.sim.mark();
        const std::vector<std::string> reportedBefore = run.listener.calls();

        EXPECT_NO_THROW(run.engine->cancel()) << "the cancel waited for the transmit thread";
        EXPECT_FALSE(run.engine->isRunning());
        EXPECT_EQ(0u, run.port->getTxQueueSize()) << "the queued request was not taken back";

        // A thread without pause sends nothing of the cancelled run.
        run.port->stopTxThread();
        run.port->startTxThread(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.port->stopTxThread();
        EXPECT_TRUE(run.sent(since).empty()) << run.sent(since).front().describe();
        EXPECT_EQ(run.listener.calls(), reportedBefore) << "a cancelled run reports nothing more";
        EXPECT_EQ(run.stack(Ia2), c.secondStack);
    }
}
