// The parts of the JNI core that need no Java VM: message texts, value
// conversions and the cyclic worker.

#include "vostrel/BaseJniAdapter.h"
#include "vostrel/CyclicCallback.h"
#include "vostrel/JniHelperFunctions.h"

#include <Poco/Thread.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class TestAdapter : public BaseJniAdapter {
public:
    void ThrowJavaException(JNIEnv*, std::string, std::string, int, const char*) override {}
};

TEST(BaseJniAdapter, BuildsLogAndExceptionTexts) {
    TestAdapter adapter;
    EXPECT_EQ(adapter.createLogMessageString("void A::f(JNIEnv*)", "text"), "void A::f(JNIEnv*): text");
    struct Case {
        int code;
        const char* hex;
    };
    for (const Case& c : {Case{4106, "100a"}, Case{8196, "2004"}, Case{0, "0"}, Case{-1, "ffffffff"},
                          Case{4101, "1005"}}) {
        EXPECT_EQ(adapter.createExceptionMessageStringWithErrorCode("sig", "Name: msg", c.code),
                  std::string("sig: Name: msg ErrorCode (0x") + c.hex + ")\n")
            << c.code;
    }
}

TEST(JniHelperFunctions, ConvertsSixByteValuesBothWays) {
    JniHelperFunctions helper;
    const std::vector<unsigned char> bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    EXPECT_EQ(helper.ConvertSerialNumberFromVector(bytes), 0x123456789ABCLL);
    EXPECT_EQ(helper.ConvertSerialNumberToVector(0x123456789ABCLL), bytes);
    // Bits 63..48 are dropped; -1 is six bytes FF.
    EXPECT_EQ(helper.ConvertSerialNumberToVector(0x7FFF123456789ABCLL), bytes);
    EXPECT_EQ(helper.ConvertSerialNumberToVector(-1), std::vector<unsigned char>(6, 0xFF));
    EXPECT_EQ(helper.ConvertSerialNumberFromVector(std::vector<unsigned char>(6, 0xFF)), 0xFFFFFFFFFFFFLL);

    for (std::size_t length : {0u, 5u, 7u}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(helper.ConvertSerialNumberFromVector(std::vector<unsigned char>(length, 1)), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Der übergebene 'std::vector<unsigned char>' hat eine ungültige Länge " + std::to_string(length) +
                      "!\n");
    }
    EXPECT_EQ(helper.Convert16BitUnsignedShortToVector(0x1234), (std::vector<unsigned char>{0x12, 0x34}));
}

// Runs a cyclic callback on its own thread the way its owners do.
struct CyclicRun {
    CyclicCallback runnable;
    Poco::Thread thread;
    CyclicRun(std::function<void()> f, long interval) : runnable(std::move(f), interval, "test") {}
    void start() { thread.start(runnable); }
    void stopAndJoin() {
        runnable.stop();
        thread.join();
    }
};

TEST(CyclicCallback, StoppedBeforeStartNeverCalls) {
    std::atomic<int> calls{0};
    CyclicRun run([&] { ++calls; }, 0);
    run.runnable.stop();
    run.start();
    run.thread.join();
    EXPECT_EQ(calls, 0);
}

TEST(CyclicCallback, CallsWithoutPauseUntilStopped) {
    std::atomic<int> calls{0};
    CyclicRun run([&] { ++calls; }, 0);
    run.start();
    while (calls < 100) Poco::Thread::yield();
    run.stopAndJoin();
    const int seen = calls;
    Poco::Thread::sleep(20);
    EXPECT_EQ(calls, seen);
}

TEST(CyclicCallback, EmptyOrThrowingCallbackEndsTheThread) {
    CyclicRun empty(nullptr, 0);
    empty.start();
    empty.thread.join();

    std::atomic<int> calls{0};
    testing::internal::CaptureStderr();
    CyclicRun throwing(
        [&] {
            ++calls;
            throw std::runtime_error("boom");
        },
        0);
    throwing.start();
    throwing.thread.join();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(report.find("Exception catched at run\nException: unexpected exception\nstack trace:\n"),
              std::string::npos);
    EXPECT_EQ(report.rfind("---------------------------------------------------\n"),
              report.size() - 52);
    // A later stop works as usual.
    throwing.runnable.stop();
}

// A stop ends the pause under way at once: with an hour's interval the join
// returns after the one call (the test would hang for the hour otherwise),
// and a stop from inside the call ends the loop without a pause.
TEST(CyclicCallback, StopWakesThePauseAndEndsAfterTheRunningCall) {
    std::atomic<int> calls{0};
    CyclicRun pausing([&] { ++calls; }, 3600);
    pausing.start();
    while (calls < 1) Poco::Thread::yield();
    pausing.stopAndJoin();
    EXPECT_EQ(calls, 1);

    std::atomic<int> selfStopped{0};
    CyclicCallback* self = nullptr;
    CyclicRun inside(
        [&] {
            ++selfStopped;
            self->stop();
        },
        3600);
    self = &inside.runnable;
    inside.start();
    inside.thread.join();
    EXPECT_EQ(selfStopped, 1);
}

// An idle callback sleeps without calls until it is woken, and a stop ends
// that sleep at once (with an hour's interval the join would hang otherwise).
TEST(CyclicCallback, IdleSleepEndsOnWakeAndOnStop) {
    std::atomic<int> calls{0};
    std::atomic<bool> idle{true};
    CyclicRun run([&] { ++calls; }, 3600);
    run.runnable.setIdle([&] { return idle.load(); });
    run.start();
    while (calls < 1) Poco::Thread::yield();
    Poco::Thread::sleep(50);
    EXPECT_EQ(calls, 1);
    run.runnable.wake();  // the next call comes at the next point of the cycle, an hour on
    Poco::Thread::sleep(50);
    EXPECT_EQ(calls, 1);
    run.stopAndJoin();
    EXPECT_EQ(calls, 1);

    std::atomic<int> quick{0};
    CyclicRun woken([&] { ++quick; }, 0);
    woken.runnable.setIdle([&] { return quick.load() < 3; });
    woken.start();
    // A wake may come before the loop has tested `idle` (and be cleared by
    // it), so it is repeated until the next call shows.
    for (int next = 2; next <= 3; ++next) {
        while (quick < next) {
            woken.runnable.wake();
            Poco::Thread::sleep(1);
        }
    }
    while (quick < 100) Poco::Thread::yield();  // no longer idle: calls without pause
    woken.stopAndJoin();
}

}  // namespace
