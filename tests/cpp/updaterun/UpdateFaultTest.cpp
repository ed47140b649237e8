// Runs with faulty devices and bad images: drop-outs, corrections, cancel.
#include "support/UpdateRun.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace updatetest;

namespace {

// Runs the update engine against simulated devices that misbehave, against unreadable images and
// through cancels, and judges the outcome by the telegrams sent, the listener's calls and the
// image each device holds. Faults are set before updateImage, which returns while the run goes on
// in its own thread; the tests then wait for setValMax, which a cancelled run does not send. A
// device that fails is reported through a setDevice call and the run carries on with the others.
// Telegram orders are lists of hex sub-types, mixed with property accesses such as R221.
const unsigned short Ia1 = 0x1101, Ia2 = 0x1102;
const char* const Sn1 = "00 FA 00 00 00 01";
const char* const Sn2 = "00 FA 00 00 00 02";

// Sub-types of the update requests sent after the first area start (0x1B).
std::vector<std::string> transferPhase(UpdateRun& run)
{
    std::vector<std::string> order = run.order();
    // The test phase before the first 1B sends a 29 and a 36 of its own, so cutting here keeps
    // them out of the counts. Without a 1B the result is empty.
    std::vector<std::string>::iterator start = std::find(order.begin(), order.end(), "1B");
    return std::vector<std::string>(start, order.end());
}

long countOf(const std::vector<std::string>& v, const std::string& s)
{
    return std::count(v.begin(), v.end(), s);
}

TEST(UpdateFault, ADroppedBlockIsMendedByOneCorrection)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.fault(Ia1, "\"drop\":{\"blocks\":[2],\"passes\":1}");
    // 384 octets fill three blocks of 128, numbered 0 to 2, so the dropped block is the last one.
    const std::vector<Area> image{{0, pattern(384, 1)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax());
    EXPECT_TRUE(run.holdsImage(Ia1, image));
    // After the three blocks the first 29 finds the gap, 36 fills it and the second 29 finds
    // nothing missing.
    EXPECT_EQ(transferPhase(run),
        (std::vector<std::string>{"1B", "1F", "1F", "1F", "29", "36", "29", "13", "R221"}));
    // The correction carries block 1 with its octets.
    std::vector<SentTelegram> corrections;
    for (const SentTelegram& t : run.sent())
        if (t.apci == 0x3F6 && t.subType == 0x36)
            corrections.push_back(t);
    ASSERT_EQ(corrections.size(), 2u); // the test correction, then block 2
    // The block number comes first, least significant octet first; block 2 starts at octet 2 * 128
    // = 256 of the image.
    Bytes block2{2, 0};
    block2.insert(block2.end(), image[0].data.begin() + 256, image[0].data.end());
    EXPECT_EQ(corrections[1].data, block2);
    // The last count announced covers only the block still missing, not the three of the area.
    EXPECT_EQ(run.listener.calls({"setBlocksForTransmission"}).back(), "setBlocksForTransmission 1");
    EXPECT_TRUE(run.listener.calls({"setDevice"}).empty());
}

TEST(UpdateFault, ABlockNeverStoredDropsTheDeviceAfterTheTenthAttempt)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.addDevice(Ia2, Sn2);
    run.fault(Ia1, "\"drop\":{\"blocks\":[2],\"passes\":null}");
    // 512 octets make blocks 0 to 3. The second device takes them all, which shows that the faulty
    // one does not spoil the run for the others.
    const std::vector<Area> image{{0, pattern(512, 2)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax(1, 180));
    EXPECT_TRUE(run.holdsImage(Ia2, image));
    EXPECT_EQ(run.held(Ia1).at(0).missing, (std::vector<int>{2}));
    EXPECT_EQ(run.listener.calls({"setDevice", "setValMax"}),
        (std::vector<std::string>{std::string("setDeviceWithError ") + Sn1, "setValMax"}));
    // Nine image checks for the first device, then it is given up and not switched back.
    const std::vector<SentTelegram> sent = run.sent();
    long checks = 0;
    // The low octet of the Update ID holds one bit for each device, so 0x01 selects the checks
    // sent to the first device alone and leaves out those to the second, 0x02.
    for (const SentTelegram& t : sent)
        if (t.apci == 0x3F6 && t.subType == 0x29 && (t.updateId & 0xFF) == 0x01)
            ++checks;
    EXPECT_EQ(checks, 1 + 9); // the test phase's, then nine in the transfer
    EXPECT_EQ(run.stack(Ia1), "update");
    EXPECT_EQ(run.stack(Ia2), "standard");
}

TEST(UpdateFault, HeldBlocksReportedMissingAreSentAgainUntilTheDeviceDropsOut)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.fault(Ia1, "\"report_missing\":[0]");
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(256, 3)}})));
    ASSERT_TRUE(run.listener.waitValMax());
    // The first sending and nine corrections make ten attempts, the same limit as for a block that
    // is really lost, so a device that keeps reporting a gap cannot hold up the run for ever.
    EXPECT_EQ(countOf(transferPhase(run), "36"), 9);
    EXPECT_EQ(run.listener.calls({"setDevice", "setValMax"}),
        (std::vector<std::string>{std::string("setDeviceWithError ") + Sn1, "setValMax"}));
}

TEST(UpdateFault, TestStartFailureThatReturnsIsOverRepeaterElseAnError)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.addDevice(Ia2, Sn2);
    run.fault(Ia1, "\"refuse\":{\"0x1D\":\"silent\"}");
    run.fault(Ia2, "\"refuse\":{\"0x1D\":\"silent\"},\"never_return\":true");
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(200, 4)}})));
    ASSERT_TRUE(run.listener.waitValMax(1, 180));
    // Neither device answers the test start. What separates them is whether the device is found on
    // its standard stack afterwards: the first comes back, the second does not.
    EXPECT_EQ(run.listener.calls({"setDevice", "setValMax"}),
        (std::vector<std::string>{std::string("setDeviceOverRepeater ") + Sn1,
            std::string("setDeviceWithError ") + Sn2, "setValMax"}));
    EXPECT_EQ(countOf(run.order(), "1B"), 0); // no area start, no block
    EXPECT_EQ(countOf(run.order(), "1F"), 0);
    EXPECT_EQ(run.stack(Ia1), "standard");
    EXPECT_EQ(run.stack(Ia2), "update");
}

TEST(UpdateFault, ADeviceNotBackOnItsStandardStackAfterTheTransferIsAnError)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.fault(Ia1, "\"never_return\":true");
    const std::vector<Area> image{{0, pattern(200, 5)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax());
    EXPECT_TRUE(run.holdsImage(Ia1, image));
    // A run without faults sends 13 once. Here it is repeated, and after the third the device is
    // reported, although it holds the whole image.
    EXPECT_EQ(countOf(run.order(), "13"), 3);
    EXPECT_EQ(run.listener.calls({"setDevice", "setValMax"}),
        (std::vector<std::string>{std::string("setDeviceWithError ") + Sn1, "setValMax"}));
}

TEST(UpdateFault, AnswersOfAnotherUpdateIdAreNotTaken)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.fault(Ia1, "\"wrong_id\":true");
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(200, 6)}})));
    ASSERT_TRUE(run.listener.waitValMax(1, 180));
    // Its test start counts as unanswered; its stack flag (a property) is read as usual.
    EXPECT_EQ(run.listener.calls({"setDevice", "setValMax"}),
        (std::vector<std::string>{std::string("setDeviceOverRepeater ") + Sn1, "setValMax"}));
    EXPECT_EQ(countOf(run.order(), "1B"), 0);
}

TEST(UpdateFault, AMalformedImageFailsEveryMemberWithoutATelegram)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.addDevice(Ia2, Sn2);
    std::string text = srecordText(std::vector<Area>{{0, pattern(64, 7)}});
    // S3, two count digits and eight address digits take 12 characters, so index 12 is the first
    // data digit. Swapping it for another valid digit leaves the record well formed but with a
    // wrong sum.
    text[text.find("S3") + 12] = text[text.find("S3") + 12] == '0' ? '1' : '0'; // checksum error
    const std::size_t since = run.sim.mark();
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(text)));
    ASSERT_TRUE(run.listener.waitValMax());
    // This is the complete call list: no initVal comes, since a rejected image yields no block
    // total, and the devices are reported in the order they were added.
    EXPECT_EQ(run.listener.calls(),
        (std::vector<std::string>{std::string("setDeviceWithError ") + Sn1, std::string("setDeviceWithError ") + Sn2,
            "setValMax"}));
    EXPECT_TRUE(run.sent(since).empty());

    // A path that opens but cannot be read, and a missing file, the same way.
    for (const std::string& path : {std::string("/proc/self/mem"), std::string("/nonexistent/image.s19")}) {
        const int before = static_cast<int>(run.listener.calls({"setValMax"}).size());
        // setValMax is sent from within the run, and updateImage refuses to start while one is
        // still going.
        ASSERT_TRUE(run.waitIdle());
        ASSERT_TRUE(run.engine->updateImage(path));
        ASSERT_TRUE(run.listener.waitValMax(before + 1));
        // The calls add up over the runs: two devices give 4 entries after the second run (before
        // is 1) and 6 after the third.
        EXPECT_EQ(run.listener.calls({"setDevice"}).size(), 2u * (before + 1));
    }
}

TEST(UpdateFault, CancelDuringTheBlocksEndsTheRunWithoutSetValMax)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    // 131072 / 128 = 1024 blocks, enough for the cancel after setVal 20 to fall well inside the
    // transfer.
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(131072, 8)}})));
    ASSERT_TRUE(run.listener.waitFor("setVal 20"));
    run.engine->cancel();
    EXPECT_FALSE(run.engine->isRunning());
    EXPECT_TRUE(run.listener.calls({"setValMax"}).empty());
    const long blocks = countOf(run.order(), "1F");
    EXPECT_GE(blocks, 20);
    EXPECT_LT(blocks, 1024);
    EXPECT_EQ(countOf(transferPhase(run), "29"), 0); // no image check after the cancel
}

// A listener that cancels from inside a progress call, on the update thread.
class CancellingListener : public RecordingListener {
public:
    CUpdate* engine = nullptr;
    void setVal(int v) override
    {
        // Recorded before the cancel, so that the test's wait for "setVal 2" is met.
        RecordingListener::setVal(v);
        if (v == 2)
            engine->cancel(); // must not wait for its own thread
    }
};

TEST(UpdateFault, CancelOnTheUpdateThreadOnlySetsTheFlag)
{
    UpdateRun run;
    CancellingListener listener;
    listener.engine = run.engine;
    run.engine->setUpdateObject(&listener);
    run.addDevice(Ia1, Sn1);
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(2048, 9)}})));
    ASSERT_TRUE(listener.waitFor("setVal 2"));
    // The cancel from inside the callback has not waited for the end, so the test polls for it, at
    // most 200 * 50 ms = 10 s.
    for (int i = 0; i < 200 && run.engine->isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(run.engine->isRunning());
    // Cancelling a run that is already over must return without throwing.
    run.engine->cancel();
    // The space after setVal keeps setValMax out of the selection.
    EXPECT_EQ(listener.calls({"setVal "}), (std::vector<std::string>{"setVal 0", "setVal 1", "setVal 2"}));
    EXPECT_TRUE(listener.calls({"setValMax"}).empty());
}

} // namespace
