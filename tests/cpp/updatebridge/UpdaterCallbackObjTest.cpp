// The progress relay between the update engine and Java, with plain function objects in
// place of the adapter: which reports are due, their values, and the order at the end.
#include "vostrel/UpdaterCallbackObj.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds the progress relay by hand and records what it passes to its two callbacks. initVal sets
// the block total, setVal turns a block count into a percentage and reports it when the percentage
// or the set of failed devices has changed, and setValMax sends a last report with FINISHED before
// it signals completion. The callbacks have run when a relay call returns, so the tests count the
// reports straight after it. Serials vary only in their first and last octet.
zadode::knx::SixByteArray serial(unsigned char last, unsigned char first = 0)
{
    return zadode::knx::SixByteArray(std::vector<unsigned char>{first, 0, 0, 0, 0, last});
}

struct Report {
    int progress;
    EUpdateStatus status;
    DeviceErrorMap errors;
};

// The relay's lambdas capture this, so a Recorder must stay where it was built and not be copied
// or moved. The vectors stand before the relay, so they exist before it and outlive it.
struct Recorder {
    std::vector<Report> reports;
    std::vector<std::string> order;  // "status" and "completed" as they came
    UpdaterCallbackObj relay{[this](int p, EUpdateStatus s, DeviceErrorMap e) {
                                 reports.push_back({p, s, e});
                                 order.push_back("status");
                             },
                             [this] { order.push_back("completed"); }};
};

TEST(UpdaterCallbackObj, EachPercentageIsReportedOnceThenTheEndReportsHundredAndCompletes)
{
    Recorder r;
    r.relay.initVal(200);
    for (int value = 1; value <= 200; ++value)
        r.relay.setVal(value);
    // Values 1 to 200 of 200 truncate to 0, 1, 1, 2, 2 and so on up to 99, 99, 100, which makes
    // 101 different percentages.
    ASSERT_EQ(r.reports.size(), 101u);
    for (int i = 0; i <= 100; ++i)
    {
        EXPECT_EQ(r.reports[i].progress, i);
        EXPECT_EQ(r.reports[i].status, RUNNING);
    }
    // 100 has already been reported as RUNNING; the final report comes all the same, because its
    // status differs.
    r.relay.setValMax();
    ASSERT_EQ(r.reports.size(), 102u);
    EXPECT_EQ(r.reports.back().progress, 100);
    EXPECT_EQ(r.reports.back().status, FINISHED);
    EXPECT_EQ(r.order[r.order.size() - 2], "status");
    EXPECT_EQ(r.order.back(), "completed");
}

TEST(UpdaterCallbackObj, ProgressIsTruncatedAndNotClamped)
{
    struct Case {
        // 2 of 3 gives 66, not 67, and 5 of 3 gives 500 / 3 = 166. 0 of 128 shows that the first
        // value after initVal is reported even when it is 0.
        int blocks, value, progress;
    } cases[] = {{3, 1, 33}, {3, 2, 66}, {3, 5, 166}, {128, 0, 0}, {7, 7, 100}};
    for (const Case& c : cases)
    {
        Recorder r;
        r.relay.initVal(c.blocks);
        r.relay.setVal(c.value);
        ASSERT_EQ(r.reports.size(), 1u) << c.blocks << "/" << c.value;
        EXPECT_EQ(r.reports[0].progress, c.progress) << c.blocks << "/" << c.value;
        EXPECT_EQ(r.relay.calculateUpdateStatusProgress(c.blocks, c.value), c.progress);
    }
}

TEST(UpdaterCallbackObj, WithoutBlocksOnlyANewFailedDeviceIsReportedWithMinusOne)
{
    Recorder r;
    // No initVal has been called, so there is no total to divide by and a new value alone is no
    // news.
    r.relay.setVal(5);
    EXPECT_TRUE(r.reports.empty());
    r.relay.setDeviceWithError(serial(1));
    EXPECT_TRUE(r.reports.empty()) << "recording a device reports nothing by itself";
    r.relay.setVal(6);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].progress, -1);
    EXPECT_EQ(r.reports[0].status, RUNNING);
    EXPECT_EQ(r.reports[0].errors.size(), 1u);
    r.relay.setVal(7);
    EXPECT_EQ(r.reports.size(), 1u);
}

TEST(UpdaterCallbackObj, TheFirstCodeOfADeviceStaysAndDevicesComeInSerialOrder)
{
    Recorder r;
    r.relay.initVal(10);
    r.relay.setDeviceWithError(serial(5));
    r.relay.setDeviceOverRepeater(serial(5));
    r.relay.setDeviceWithError(serial(5));
    r.relay.setDeviceOverRepeater(serial(2));
    // The first octet decides the order and counts as unsigned: 0x80 comes last, although the last
    // octet is the smallest of the three.
    r.relay.setDeviceWithError(serial(1, 0x80));
    r.relay.setValMax();
    ASSERT_EQ(r.reports.size(), 1u) << "devices alone are carried by the final report";
    const DeviceErrorMap& errors = r.reports[0].errors;
    ASSERT_EQ(errors.size(), 3u);
    auto it = errors.begin();
    EXPECT_EQ(it->first, serial(2));
    EXPECT_EQ(it->second, DEVICE_OVER_REPEATER);
    ++it;
    EXPECT_EQ(it->first, serial(5));
    EXPECT_EQ(it->second, DEVICE_ERROR);
    ++it;
    EXPECT_EQ(it->first, serial(1, 0x80));
}

TEST(UpdaterCallbackObj, AnUnchangedProgressWithANewDeviceIsReportedAgain)
{
    Recorder r;
    r.relay.initVal(1000);
    // 1, 2 and 3 of 1000 all truncate to 0, so only the new device can cause the second report,
    // and the third setVal adds none.
    r.relay.setVal(1);
    r.relay.setDeviceWithError(serial(3));
    r.relay.setVal(2);
    r.relay.setVal(3);
    ASSERT_EQ(r.reports.size(), 2u);
    EXPECT_EQ(r.reports[1].progress, 0);
    EXPECT_EQ(r.reports[1].errors.size(), 1u);
}

}  // namespace
