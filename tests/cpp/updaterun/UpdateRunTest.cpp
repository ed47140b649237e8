// Whole update runs against simulated update devices: what each device
// holds afterwards is compared with the image file.
#include "support/UpdateRun.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace updatetest;

namespace {

// Takes complete runs from updateImage to setValMax and compares what the simulated devices hold
// with the image written to the file, along with the telegrams and the listener's calls. The
// engine works in a thread of its own, so results are read only after the wait for setValMax. The
// engine's Update ID ties the parts together: its low octet has one bit for each device position,
// so a request can address one device or several at once. The ID travels most significant octet
// first, while block numbers, counts and addresses travel least significant octet first.
const unsigned short Ia1 = 0x1101, Ia2 = 0x1102, Ia3 = 0x1103;
const char* const Sn1 = "00 FA 00 00 00 01";
const char* const Sn2 = "00 FA 00 00 00 02";
const char* const Sn3 = "00 FA 00 00 00 03";

// Keeps the order of sending, which the callers rely on when they pick a telegram by index. The
// sub-type is compared only for APCI 0x3F6, the one that carries update requests.
std::vector<SentTelegram> ofSubType(const std::vector<SentTelegram>& sent, unsigned int subType)
{
    std::vector<SentTelegram> out;
    for (const SentTelegram& t : sent)
        if (t.apci == 0x3F6 && t.subType == subType)
            out.push_back(t);
    return out;
}

TEST(UpdateRun, ThreeHundredOctetsToOneDeviceInTheRunOrder)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    const std::vector<Area> image{{0, pattern(300)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax());

    EXPECT_TRUE(run.holdsImage(Ia1, image));
    EXPECT_EQ(run.stack(Ia1), "standard");
    // The device gets its ID and has it read back, is switched with 16 and passes the test phase
    // (1D, 29, 36). Only then do area start and blocks follow, and after a last check 13 and the
    // read of 221.
    const std::vector<std::string> expected{"W220", "R220", "16", "1D", "29", "36", "1B", "1F", "1F", "1F", "29",
        "13", "R221"};
    EXPECT_EQ(run.order(), expected);
    // initVal gives the number of the last block, not the block count: 300 octets make blocks 0 to
    // 2, so it is 2 and the last setVal reaches it.
    EXPECT_EQ(run.listener.calls({"initVal", "setVal", "setValMax", "setDevice"}),
        (std::vector<std::string>{"initVal 2", "setVal 0", "setVal 1", "setVal 2", "setValMax"}));

    // Octets of the exchanges: the device's own ID, the test start, the area
    // start at address 0 and the last block (filled up with FF).
    const std::vector<SentTelegram> sent = run.sent();
    // The first device added has position 0, hence bit 0x01.
    const unsigned int own = run.engine->getUpdateID() | 0x01;
    const Bytes idOctets{static_cast<unsigned char>(own >> 24), static_cast<unsigned char>(own >> 16),
        static_cast<unsigned char>(own >> 8), static_cast<unsigned char>(own)};
    EXPECT_EQ(Bytes(sent[0].payload.begin() + 4, sent[0].payload.end()), idOctets);
    const SentTelegram test = ofSubType(sent, 0x1D).at(0);
    EXPECT_EQ(test.data, hexBytes("00 00 02 00 00 00"));
    EXPECT_EQ(test.updateId, own);
    EXPECT_EQ(test.payload[0], 0xFF);
    EXPECT_EQ(ofSubType(sent, 0x1B).at(0).data, hexBytes("03 00"));
    const SentTelegram last = ofSubType(sent, 0x1F).at(2);
    // Two octets of block number and 128 of content. Block 2 holds image octets 256 to 299, which
    // are 44, so they end at 2 + 44 = 46 and 128 - 44 = 84 octets of filling follow.
    ASSERT_EQ(last.data.size(), 130u);
    EXPECT_EQ(last.data[0], 2);
    EXPECT_EQ(last.data[1], 0);
    EXPECT_EQ(Bytes(last.data.begin() + 2, last.data.begin() + 46), Bytes(image[0].data.begin() + 256, image[0].data.end()));
    EXPECT_EQ(Bytes(last.data.begin() + 46, last.data.end()), Bytes(84, 0xFF));
    EXPECT_TRUE(run.sim.errors().empty());
}

TEST(UpdateRun, TwoAreasCountProgressOverBothAndStartWithTheirAddresses)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    const std::vector<Area> image{{0x0000, pattern(300, 2)}, {0x10000, pattern(200, 3)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax());

    EXPECT_TRUE(run.holdsImage(Ia1, image));
    // initVal adds up the last block numbers of the areas, 2 + 1 = 3, while setVal counts all five
    // blocks from 0 to 4. The count can therefore pass the total, and a percentage made from it
    // can exceed 100.
    EXPECT_EQ(run.listener.calls({"initVal", "setVal ", "setValMax"}),
        (std::vector<std::string>{"initVal 3", "setVal 0", "setVal 1", "setVal 2", "setVal 3", "setVal 4", "setValMax"}));
    const std::vector<SentTelegram> sent = run.sent();
    // The start of an area at address 0 carries the block count alone. An area elsewhere is
    // started with 1D, whose data hold the count and then a four-octet address.
    EXPECT_EQ(ofSubType(sent, 0x1B).at(0).data, hexBytes("03 00"));
    // Test start, then the second area: 2 blocks at 0x10000, least significant octet first.
    EXPECT_EQ(ofSubType(sent, 0x1D).at(1).data, hexBytes("02 00 00 00 01 00"));
    // Each area start announces its blocks, block and page sizes.
    const std::vector<std::string> areaCalls = run.listener.calls({"setBlocksForTransmission", "setBlockSize", "setPageSize"});
    EXPECT_EQ(areaCalls,
        (std::vector<std::string>{"setBlocksForTransmission 3", "setBlockSize 128", "setPageSize 512",
            "setBlocksForTransmission 3", "setBlocksForTransmission 2", "setBlockSize 128", "setPageSize 512",
            "setBlocksForTransmission 2"}));
}

TEST(UpdateRun, TheMiddleOfThreeDevicesDoesNotTakeItsUpdateId)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.addDevice(Ia2, Sn2);
    run.addDevice(Ia3, Sn3);
    // addDevice makes a device known to the engine and to the simulator. Clearing the simulator
    // and bringing back only the first and third leaves the engine with a second device that
    // nothing answers for.
    run.sim.call("{\"cmd\":\"del_device\",\"ia\":\"0x1102\"}");
    run.sim.call("{\"cmd\":\"update_clear\"}");
    run.sim.call("{\"cmd\":\"update_device\",\"ia\":\"0x1101\",\"sn\":\"00 FA 00 00 00 01\"}");
    run.sim.call("{\"cmd\":\"update_device\",\"ia\":\"0x1103\",\"sn\":\"00 FA 00 00 00 03\"}");
    const std::vector<Area> image{{0, pattern(256, 4)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax());

    // Bits 0 and 2, 1 + 4 = 5: the positions do not close up when a device drops out, so the third
    // device keeps bit 4.
    EXPECT_EQ(run.engine->getDeviceBitMask(), 0x05);
    EXPECT_EQ(run.engine->getDevice(0)->getUpdateID(), run.engine->getUpdateID() | 1);
    // A device that did not take its ID is left with the bare base, without a bit of its own, so
    // no request addresses it.
    EXPECT_EQ(run.engine->getDevice(1)->getUpdateID(), run.engine->getUpdateID());
    EXPECT_FALSE(run.engine->getDevice(1)->deviceAvail());
    EXPECT_EQ(run.engine->getDevice(2)->getUpdateID(), run.engine->getUpdateID() | 4);
    EXPECT_TRUE(run.holdsImage(Ia1, image));
    EXPECT_TRUE(run.holdsImage(Ia3, image));
    EXPECT_EQ(run.listener.calls({"setDevice", "setValMax"}),
        (std::vector<std::string>{std::string("setDeviceWithError ") + Sn2, "setValMax"}));
    // Blocks go to both updated devices at once.
    for (const SentTelegram& t : ofSubType(run.sent(), 0x1F))
        EXPECT_EQ(t.updateId & 0xFF, 0x05u);
}

TEST(UpdateRun, ASecondRunUpdatesTheSameDevicesAgain)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    run.addDevice(Ia2, Sn2);
    const std::vector<Area> first{{0, pattern(200, 5)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(first)));
    ASSERT_TRUE(run.listener.waitValMax(1));
    EXPECT_TRUE(run.holdsImage(Ia1, first));
    EXPECT_TRUE(run.holdsImage(Ia2, first));

    // Longer than the first image (4 blocks against 2) and with another pattern, so what is left
    // of the first run cannot pass for the second.
    const std::vector<Area> second{{0, pattern(400, 6)}};
    ASSERT_TRUE(run.waitIdle());
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(second)));
    // The listener counts over all runs, so 2 stands for the end of the second one.
    ASSERT_TRUE(run.listener.waitValMax(2));
    EXPECT_TRUE(run.holdsImage(Ia1, second));
    EXPECT_TRUE(run.holdsImage(Ia2, second));
    EXPECT_TRUE(run.listener.calls({"setDevice"}).empty());
}

TEST(UpdateRun, CallsDuringARunChangeNothing)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    // 4096 octets make 32 blocks, which keeps the run busy while the calls below are made.
    const std::vector<Area> image{{0, pattern(4096, 7)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    EXPECT_TRUE(run.engine->isRunning());
    EXPECT_FALSE(run.engine->updateImage(run.writeImage(image)));
    p_ICDeviceType extra(CreateCDeviceClassInstance(std::vector<unsigned char>{0, 0xFA, 0, 0, 0, 9}, 0x1109));
    EXPECT_FALSE(run.engine->addDevice(extra->p_getInstance()));
    ASSERT_TRUE(run.listener.waitValMax());
    // The refused device must not turn up in the list after the run either.
    EXPECT_EQ(run.engine->getNumDevices(), 1);
    EXPECT_TRUE(run.holdsImage(Ia1, image));
}

TEST(UpdateRun, AnEmptyDeviceListEndsWithSetValMax)
{
    UpdateRun run;
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(std::vector<Area>{{0, pattern(130, 8)}})));
    ASSERT_TRUE(run.listener.waitValMax());
    // The image is read and its total announced even with nobody to receive it: 130 octets make
    // blocks 0 and 1, hence initVal 1.
    EXPECT_EQ(run.listener.calls({"initVal", "setValMax"}), (std::vector<std::string>{"initVal 1", "setValMax"}));
}

// The real pauses of the run, once: the outcome is the same as with the
// shortened ones (the pacing itself is the benchmark's business).
TEST(UpdateRunRealPace, OneDeviceWithTheRealPauses)
{
    UpdateRun run(false, 200);
    run.addDevice(Ia1, Sn1);
    const std::vector<Area> image{{0, pattern(300, 9)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax(1, 120));
    EXPECT_TRUE(run.holdsImage(Ia1, image));
    EXPECT_EQ(run.stack(Ia1), "standard");
}

TEST(UpdateRunPcap, RecordedTelegramsDissectCleanly)
{
    UpdateRun run;
    run.addDevice(Ia1, Sn1);
    const std::vector<Area> image{{0, pattern(300, 10)}, {0x8000, pattern(10, 11)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(image)));
    ASSERT_TRUE(run.listener.waitValMax());
    // The process ID keeps test processes running at the same time from writing to the same file.
    const std::string path = "/tmp/update_run_" + std::to_string(getpid()) + ".pcap";
    run.sim.writePcap(path);
    const std::string out = tsharkText(path);
    unlink(path.c_str());
    // The update payloads as Wireshark reads them: test start, the two area
    // starts (the second with its address) and the first block.
    char id[16];
    const unsigned int own = run.engine->getUpdateID() | 1;
    std::snprintf(id, sizeof id, "%02X %02X %02X %02X", own >> 24, (own >> 16) & 0xFF, (own >> 8) & 0xFF, own & 0xFF);
    EXPECT_NE(out.find("Escape $36"), std::string::npos);
    // The line break at the end pins the length of the data, so an extra octet would fail the
    // search.
    EXPECT_NE(out.find(std::string("Data: $ FF 00 00 00 1D ") + id + " 00 00 02 00 00 00\n"), std::string::npos);
    EXPECT_NE(out.find(std::string("Data: $ FF 00 00 00 1B ") + id + " 03 00\n"), std::string::npos);
    // 10 octets make one block, 01 00, and the address 0x8000 reads 00 80 00 00.
    EXPECT_NE(out.find(std::string("Data: $ FF 00 00 00 1D ") + id + " 01 00 00 80 00 00\n"), std::string::npos);
    char block[64];
    // Block number 0 and the first image octet follow the ID. There is no line break here, because
    // the rest of the block comes after it.
    std::snprintf(block, sizeof block, "Data: $ FF 00 00 00 1F %02X %02X %02X %02X 00 00 %02X", own >> 24,
        (own >> 16) & 0xFF, (own >> 8) & 0xFF, own & 0xFF, image[0].data[0]);
    EXPECT_NE(out.find(block), std::string::npos) << out.substr(0, 3000);
    EXPECT_EQ(out.find("Malformed"), std::string::npos);
    EXPECT_EQ(out.find("Expert Info (Error"), std::string::npos);
    EXPECT_NE(out.find("L_Data.req"), std::string::npos);
    EXPECT_NE(out.find("L_Data.ind"), std::string::npos);
}

} // namespace
