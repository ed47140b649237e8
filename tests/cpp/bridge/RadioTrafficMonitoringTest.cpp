// The traffic level rules of the monitor with the adapter's interval of 2
// seconds (threshold 20, cap 40), driven check by check without its thread.

#include "vostrel/RadioTrafficMonitoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct Monitor {
    std::vector<int> reports;
    RadioTrafficMonitoring monitor{[this](int level) { reports.push_back(level); }, 2, false};
    void count(int packets) {
        for (int i = 0; i < packets; ++i) monitor.incrementPacketCounter();
    }
};

TEST(RadioTrafficMonitoring, LevelsAtTheThresholdTheCapAndAfterQuiet) {
    struct Case {
        int packets;
        std::vector<int> counters;  // the counter after each check
        std::vector<int> reports;   // levels reported: the first packet's, then one per change
    };
    const Case cases[] = {
        {0, {0, 0}, {}},
        {1, {0, 0}, {1, 0}},
        {20, {0, 0}, {1, 0}},            // 20 is still level 1
        {21, {1, 0, 0}, {1, 2, 1, 0}},   // 21 is level 2
        {100, {20, 0, 0}, {1, 2, 1, 0}}, // the counter stops at 40
    };
    for (const Case& c : cases) {
        Monitor m;
        m.count(c.packets);
        EXPECT_EQ(m.monitor.getPacketCounter(), std::min(c.packets, 40)) << c.packets;
        for (std::size_t i = 0; i < c.counters.size(); ++i) {
            m.monitor.onCheckTraffic();
            EXPECT_EQ(m.monitor.getPacketCounter(), c.counters[i]) << c.packets << " check " << i;
        }
        EXPECT_EQ(m.reports, c.reports) << c.packets;
    }
}

TEST(RadioTrafficMonitoring, SteadyTrafficKeepsItsLevelWithoutReports) {
    Monitor m;
    for (int period = 0; period < 5; ++period) {
        m.count(30);
        m.monitor.onCheckTraffic();
    }
    // Level 2 from the first check on; the counter grows to its cap.
    EXPECT_EQ(m.reports, (std::vector<int>{1, 2}));
    EXPECT_EQ(m.monitor.getPacketCounter(), 20);
}

}  // namespace

// With its own thread and nothing counted the monitor's thread sleeps; the
// first packet wakes it, and its checks bring the level back to 0.
TEST(RadioTrafficMonitoring, IdleMonitorSleepsUntilAPacketAndThenChecksAgain) {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> reports;
    RadioTrafficMonitoring monitor(
        [&](int level) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(level);
            cv.notify_all();
        },
        1);
    monitor.incrementPacketCounter();
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return reports.size() >= 2; }));
    EXPECT_EQ(reports, (std::vector<int>{1, 0}));
}
