// Several update processes of the library at once: each has an Update ID
// base of its own, their runs on one port do not take each other's answers,
// and the port's lazy confirmation comes back when the last of them ends.
#include "support/UpdateRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace updatetest;

namespace {

const unsigned short Ia1 = 0x1101, Ia2 = 0x1102;
const char* const Sn1 = "00 FA 00 00 00 01";
const char* const Sn2 = "00 FA 00 00 00 02";

CUpdate* engineOn(const std::shared_ptr<zadode::access::FT12_SerialPort>& port)
{
    const Bytes domain = hexBytes(UpdateRun::Domain);
    return CreateCUpdateClassInstance(
        port, zadode::knx::SixByteArray(std::vector<unsigned char>(domain.begin(), domain.end())), 20);
}

TEST(UpdateProcesses, ProcessesMadeBackToBackGetBasesOfTheirOwn)
{
    UpdateRun run;
    std::vector<std::unique_ptr<CUpdate>> engines;
    std::set<unsigned int> bases{run.engine->getUpdateID()};
    for (int i = 0; i < 3; ++i) {
        engines.emplace_back(engineOn(run.port));
        EXPECT_EQ(engines.back()->getUpdateID() & 0xFF, 0u);
        bases.insert(engines.back()->getUpdateID());
    }
    EXPECT_EQ(bases.size(), 4u);
    // A new base drawn by a live process is not one of the others either.
    engines[0]->setUpdateID();
    std::set<unsigned int> now{run.engine->getUpdateID()};
    for (const std::unique_ptr<CUpdate>& e : engines)
        now.insert(e->getUpdateID());
    EXPECT_EQ(now.size(), 4u);
}

TEST(UpdateProcesses, TwoRunsOnOnePortEachUpdateTheirOwnDevice)
{
    UpdateRun run;
    std::unique_ptr<CUpdate> other(engineOn(run.port));
    RecordingListener otherListener;
    other->setUpdateObject(&otherListener);
    run.addDevice(Ia1, Sn1);
    run.sim.call("{\"cmd\":\"update_device\",\"ia\":\"0x1102\",\"sn\":\"00 FA 00 00 00 02\"}");
    const Bytes serial = hexBytes(Sn2);
    p_ICDeviceType rec(CreateCDeviceClassInstance(std::vector<unsigned char>(serial.begin(), serial.end()), Ia2));
    other->addDevice(rec->p_getInstance());

    const std::vector<Area> first{{0, pattern(300, 30)}};
    const std::vector<Area> second{{0, pattern(400, 31)}};
    ASSERT_TRUE(run.engine->updateImage(run.writeImage(first)));
    ASSERT_TRUE(other->updateImage(run.writeImage(second)));
    ASSERT_TRUE(run.listener.waitValMax(1, 180));
    ASSERT_TRUE(otherListener.waitValMax(1, 180));
    other->cancel();

    // Both devices in direct reach: no drop-out, each holds its own image.
    EXPECT_TRUE(run.listener.calls({"setDevice"}).empty());
    EXPECT_TRUE(otherListener.calls({"setDevice"}).empty());
    EXPECT_TRUE(run.holdsImage(Ia1, first));
    EXPECT_TRUE(run.holdsImage(Ia2, second));
}

TEST(UpdateProcesses, LazyConfirmComesBackWhenTheLastProcessOnThePortEnds)
{
    simtest::SimTransceiver sim;
    const std::shared_ptr<zadode::access::FT12_SerialPort> port = std::make_shared<zadode::access::FT12_SerialPort>(true);
    port->open(sim.slavePath());
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first process ends first" : "the second process ends first");
        port->setLazyConfirm(true);
        std::unique_ptr<CUpdate> first(engineOn(port));
        EXPECT_FALSE(port->isLazyConfirm());
        std::unique_ptr<CUpdate> second(engineOn(port));
        EXPECT_FALSE(port->isLazyConfirm());
        (firstEndsFirst ? first : second).reset();
        EXPECT_FALSE(port->isLazyConfirm()) << "another process still runs on the port";
        (firstEndsFirst ? second : first).reset();
        EXPECT_TRUE(port->isLazyConfirm()) << "the setting found before the first process";
    }
}

} // namespace
