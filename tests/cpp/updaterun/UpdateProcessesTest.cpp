// Several update processes of the library at once: each has an Update ID
// base of its own, their runs on one port do not take each other's answers,
// and the port's lazy confirmation comes back when the last of them ends.
#include "support/UpdateRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <thread>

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

TEST(UpdateProcesses, AProcessMadeRightAfterAnotherEndedLeavesThatOnesDevicesAlone)
{
    UpdateRun run;
    run.sim.call("{\"cmd\":\"update_device\",\"ia\":\"0x1101\",\"sn\":\"00 FA 00 00 00 01\"}");
    run.sim.call("{\"cmd\":\"update_device\",\"ia\":\"0x1102\",\"sn\":\"00 FA 00 00 00 02\"}");
    // Both processes within one second of the clock, as a program that
    // starts, cancels, closes and creates again makes them.
    const std::time_t before = std::time(nullptr);
    while (std::time(nullptr) == before)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // A writes its device's Update ID (as a run cancelled after its
    // preparation leaves it) and ends.
    std::unique_ptr<CUpdate> a(engineOn(run.port));
    const Bytes serial1 = hexBytes(Sn1);
    p_ICDeviceType rec1(CreateCDeviceClassInstance(std::vector<unsigned char>(serial1.begin(), serial1.end()), Ia1));
    a->addDevice(rec1->p_getInstance());
    ASSERT_TRUE(a->setUpdateIDs());
    const unsigned int baseA = a->getUpdateID();
    a.reset();

    // B, made at once on the same port, updates another device at position 0.
    std::unique_ptr<CUpdate> b(engineOn(run.port));
    RecordingListener listenerB;
    b->setUpdateObject(&listenerB);
    const Bytes serial2 = hexBytes(Sn2);
    p_ICDeviceType rec2(CreateCDeviceClassInstance(std::vector<unsigned char>(serial2.begin(), serial2.end()), Ia2));
    b->addDevice(rec2->p_getInstance());
    const unsigned int baseB = b->getUpdateID();
    const std::vector<Area> image{{0, pattern(300, 32)}};
    ASSERT_TRUE(b->updateImage(run.writeImage(image)));
    ASSERT_TRUE(listenerB.waitValMax(1, 180));
    b->cancel();

    EXPECT_NE(baseA, baseB);
    EXPECT_TRUE(listenerB.calls({"setDevice"}).empty());
    EXPECT_TRUE(run.holdsImage(Ia2, image));
    // A's device took none of B's requests.
    Poco::JSON::Object::Ptr state = run.sim.call("{\"cmd\":\"device_state\",\"ia\":\"0x1101\"}");
    EXPECT_EQ(state->getArray("taken")->size(), 0u);
    EXPECT_TRUE(run.held(Ia1).empty());
    EXPECT_EQ(run.stack(Ia1), "standard");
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
