// The update telegram service on the simulated transceiver: the request's
// octets as Wireshark reads them, and which answers it takes.
#include "support/UpdateRun.h"
#include "updateClient/updateClientSoftware.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"

#include <gtest/gtest.h>


using namespace updatetest;

namespace {

std::string hexId(unsigned int id)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X", id >> 24, (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
    return buf;
}

TEST(UpdateService, TheVersionRequestOctetsAsWiresharkReadsThem)
{
    UpdateRun run;
    std::shared_ptr<zadode::services::ServicePort> servicePort = std::make_shared<zadode::services::ServicePort>(run.port);
    zadode::services::UpdateClientSoftware service(servicePort);
    const std::size_t since = run.sim.mark();
    // Nobody answers: the kit's response time-out.
    EXPECT_THROW(service.run(0x10, 0x12345601, std::vector<unsigned char>(), 1),
        zadode::services::ResponseTimeoutException);
    const std::vector<SentTelegram> sent = run.sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].apci, 0x3F6);
    EXPECT_EQ(sent[0].dst, 0);
    EXPECT_EQ(hexString(sent[0].payload), "FF 00 00 00 10 12 34 56 01");

    const std::string path = "/tmp/update_service_" + std::to_string(getpid()) + ".pcap";
    run.sim.writePcap(path);
    const std::string text = tsharkText(path);
    unlink(path.c_str());
    EXPECT_EQ(text.find("Malformed"), std::string::npos);
    EXPECT_NE(text.find("Broadcast Type: System"), std::string::npos) << text;
    EXPECT_NE(text.find("Escape $36"), std::string::npos) << text;
    EXPECT_NE(text.find("Data: $ FF 00 00 00 10 12 34 56 01"), std::string::npos) << text;
}

TEST(UpdateService, ShortAndForeignAnswersAreSkippedAndTheWaitGoesOn)
{
    UpdateRun run;
    run.addDevice(0x1101, "00 FA 00 00 00 01");
    ASSERT_TRUE(run.engine->setUpdateIDs());
    const unsigned int own = run.engine->getUpdateID() | 1;
    const unsigned int foreign = own ^ 0x100;
    const std::string versions = "55 AA 55 AA 01 01 01 01 01 01 02 02 02 02 02 02 11 22 33 44 55 66 "
                                 "04 04 04 04 04 04 05 05 05 05 05 05 00 40 02 00 00 0A 00 14 00 80";
    const std::string wrong = "55 AA 55 AA 01 01 01 01 01 01 02 02 02 02 02 02 99 99 99 99 99 99";
    // A rule answers in place of the device: a payload of eight octets, an
    // answer of another update process, then the real one.
    run.sim.call("{\"cmd\":\"rule\",\"match\":{\"apci\":1014,\"apdu\":\"03 F6 FF 00 00 00 10\"},\"times\":1,\"reply\":["
                 "{\"src\":\"0x1101\",\"apci\":1015,\"data\":\"FF 00 00 00 11 "
        + hexId(own).substr(0, 8) + "\"},"
                                    "{\"src\":\"0x1101\",\"apci\":1015,\"data\":\"FF 00 00 00 11 "
        + hexId(foreign) + " " + wrong + "\",\"delay\":0.05},"
                                         "{\"src\":\"0x1101\",\"apci\":1015,\"data\":\"FF 00 00 00 11 "
        + hexId(own) + " " + versions + "\",\"delay\":0.1}]}");
    ASSERT_TRUE(run.engine->getVersionRequest());
    p_ICDeviceType rec = run.engine->getDevice(0);
    EXPECT_EQ(hexString(Bytes(rec->getHwVersion().begin(), rec->getHwVersion().end())), "11 22 33 44 55 66");
    EXPECT_EQ(rec->getUpdateCond(), 0x11u);
    EXPECT_EQ(rec->getNumFlashPages(), 0x40u);
    EXPECT_EQ(rec->getPosRamBlockSize(), 0x80u);
    EXPECT_TRUE(rec->deviceAvail());
}

TEST(UpdateService, AnswersOfAnotherStepOrAnotherSenderDoNotCount)
{
    UpdateRun run;
    run.addDevice(0x1101, "00 FA 00 00 00 01");
    ASSERT_TRUE(run.engine->setUpdateIDs());
    const std::string own = hexId(run.engine->getUpdateID() | 1);
    const std::string versions = "55 AA 55 AA 01 01 01 01 01 01 02 02 02 02 02 02 11 22 33 44 55 66 "
                                 "04 04 04 04 04 04 05 05 05 05 05 05 00 40 02 00 00 0A 00 14 00 80";
    const std::string wrong = "55 AA 55 AA 01 01 01 01 01 01 02 02 02 02 02 02 99 99 99 99 99 99 "
                              "04 04 04 04 04 04 05 05 05 05 05 05 00 07 02 00 00 0A 00 14 00 80";
    // Before the device's answer, with this process's Update ID: the answer
    // of another step (an image check) from the device, and a version answer
    // from a device the request does not address.
    run.sim.call("{\"cmd\":\"rule\",\"match\":{\"apci\":1014,\"apdu\":\"03 F6 FF 00 00 00 10\"},\"times\":1,\"reply\":["
                 "{\"src\":\"0x1101\",\"apci\":1015,\"data\":\"FF 00 00 00 2A " + own + " 00 00 00 00 FF\"},"
                 "{\"src\":\"0x1109\",\"apci\":1015,\"data\":\"FF 00 00 00 11 " + own + " " + wrong
        + "\",\"delay\":0.05},"
          "{\"src\":\"0x1101\",\"apci\":1015,\"data\":\"FF 00 00 00 11 " + own + " " + versions
        + "\",\"delay\":0.1}]}");
    ASSERT_TRUE(run.engine->getVersionRequest());
    p_ICDeviceType rec = run.engine->getDevice(0);
    EXPECT_EQ(hexString(Bytes(rec->getHwVersion().begin(), rec->getHwVersion().end())), "11 22 33 44 55 66");
    EXPECT_EQ(rec->getUpdateCond(), 0x11u);
    EXPECT_EQ(rec->getNumFlashPages(), 0x40u);
}

TEST(UpdateService, AResetIsAnsweredUnderNoNamedSubTypeAndTheDevicesComeBackOnTheirStandardStack)
{
    UpdateRun run;
    run.addDevice(0x1101, "00 FA 00 00 00 01");
    run.addDevice(0x1102, "00 FA 00 00 00 02");
    ASSERT_TRUE(run.engine->setUpdateIDs());
    ASSERT_TRUE(run.engine->setTransUpdateStack());
    ASSERT_EQ(run.stack(0x1101), "update");
    ASSERT_EQ(run.stack(0x1102), "update");

    const std::size_t since = run.sim.mark();
    EXPECT_TRUE(run.engine->resetStack());
    // One reset, answered at once; then each device's stack flag is read.
    const std::vector<std::string> order = run.order(since);
    EXPECT_EQ(order, (std::vector<std::string>{"2D", "R221", "R221"}));
    for (int k = 0; k < 2; ++k) {
        p_ICDeviceType rec = run.engine->getDevice(k);
        EXPECT_EQ(rec->getUpdateCond(), 0x30u) << k; // standard stack running after the reset
        EXPECT_EQ(run.stack(static_cast<unsigned short>(0x1101 + k)), "standard") << k;
    }
}

// The transmit thread waits longer before each frame than an exchange waits
// for its answer: every wait counts from the frame's transmission, so each
// request goes out once and is answered.
TEST(UpdateService, UnderAPacedTransmitThreadEachRequestIsAnsweredAtItsFirstTry)
{
    UpdateRun run;
    run.addDevice(0x1101, "00 FA 00 00 00 01");
    run.port->startTxThread(1200);
    const std::size_t since = run.sim.mark();
    EXPECT_TRUE(run.engine->setUpdateIDs());
    EXPECT_TRUE(run.engine->setTransUpdateStack());
    run.port->stopTxThread();
    EXPECT_EQ(run.order(since), (std::vector<std::string>{"W220", "R220", "16"}));
    EXPECT_EQ(run.stack(0x1101), "update");
}

} // namespace
