// The sleep-mode controller's adapter below the Java surface: its own standby-on frame, and
// the races and refusals that have no Java road.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"
#include "vostrel/StandbyOnFrame.h"

#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes serial(unsigned char n) { return Bytes{0x00, 0xFA, 0x00, 0x00, 0x00, n}; }

// A system-broadcast L_Data.ind from the device with this serial number, with KNX RF information.
std::shared_ptr<zadode::access::TelegramPacket> heardFrom(const Bytes& sn) {
    Bytes cemi = {0x29, 0x0A, 0x02, 0x08, 0x0E};  // L_Data.ind, RF information, RF-Info
    cemi.insert(cemi.end(), sn.begin(), sn.end());
    const Bytes rest = {0x00,              // LFN
                        0xAC, 0xE0,        // system broadcast, low priority; group, hop count 6
                        0x11, 0x0B,        // source 1.1.11
                        0x00, 0x01,        // group 0/0/1
                        0x01, 0x00, 0x81}; // A_GroupValue_Write 1
    cemi.insert(cemi.end(), rest.begin(), rest.end());
    return std::make_shared<zadode::access::TelegramPacket>(cemi);
}

// Threads of this process.
int processThreads() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// An adapter on a port that was never opened: every send fails, nothing reaches a line.
class UnopenedAdapter : public ::testing::Test {
protected:
    std::shared_ptr<zadode::access::FT12_SerialPort> port = std::make_shared<zadode::access::FT12_SerialPort>(true);
    DeviceSleepModeControllerJniAdapter adapter{port};
};

TEST(StandbyOnFrame, IsTheThirtyFiveOctetsOfTheProtocol) {
    const Bytes frame = sleepmode::buildStandbyOnFrame({0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, 0x1105,
                                                       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    const Bytes expected = {0x11, 0x0A, 0x02, 0x08, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x06,
                            0x2C, 0xE0, 0x11, 0x05, 0x00, 0x00, 0x0F, 0x03, 0xE4, 0xC3, 0x51, 0x48,
                            0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(expected, frame);
}

TEST_F(UnopenedAdapter, AHeardDeviceWhoseFramesCannotGoOutStaysRegistered) {
    adapter.insertDevice(serial(11), 0x110B, 0, false);
    adapter.onRxPacket(heardFrom(serial(11)));
    EXPECT_TRUE(adapter.findDevice(serial(11)));
    // An unregistered sender changes nothing.
    adapter.onRxPacket(heardFrom(serial(12)));
    EXPECT_FALSE(adapter.findDevice(serial(12)));
}

TEST_F(UnopenedAdapter, TheHeartBeatTakesOnlyADeviceStillRegisteredAndUnattempted) {
    adapter.insertDevice(serial(1), 0x1101, 0, true);
    adapter.insertDevice(serial(2), 0x1102, 0, true);
    EXPECT_TRUE(adapter.setDeviceToHeartBeatHandling(serial(1)));
    EXPECT_FALSE(adapter.findDeviceAndEraseIt(serial(1)));  // in handling: the receive path leaves it
    adapter.setHeartBeatAlreadyAttempted(serial(1));
    EXPECT_FALSE(adapter.setDeviceToHeartBeatHandling(serial(1)));  // attempted once per registration
    EXPECT_TRUE(adapter.findDeviceAndEraseIt(serial(2)));
    EXPECT_FALSE(adapter.setDeviceToHeartBeatHandling(serial(2)));  // caught meanwhile
}

TEST_F(UnopenedAdapter, ASlotWantedByTheLocalisationModeSurvivesTheLastDevicesRemoval) {
    for (int i = 0; i < 500; ++i) {
        adapter.insertDevice(serial(1), 0x1101, 0, false);
        adapter.connectPacketSignalRx();
        std::thread remover([&] { adapter.eraseDevice(serial(1)); });
        std::thread localiser([&] { adapter.listForLocalisation({serial(2)}); });
        remover.join();
        localiser.join();
        ASSERT_TRUE(adapter.isPacketSignalRxConnected()) << "round " << i;
        adapter.disableLocalisationModeAtDevices();
        ASSERT_FALSE(adapter.isPacketSignalRxConnected()) << "round " << i;
    }
}

TEST_F(UnopenedAdapter, APeriodOfZeroOrBelowStartsNothing) {
    adapter.startHeartBeat(nullptr, 0);
    adapter.startHeartBeat(nullptr, -5);
    EXPECT_EQ(JNI_FALSE, adapter.isHeartBeatEnabled(nullptr));
}

TEST_F(UnopenedAdapter, StopWaitsForTheRunningCycleOnlyAndClearsTheFlag) {
    adapter.insertDevice(serial(1), 0x1101, 0, false);
    DeviceSleepModeControllerJniAdapter::setCatchPauseMilliseconds(3600 * 1000);
    adapter.startHeartBeat(nullptr, 3600);  // a pause of an hour
    EXPECT_EQ(JNI_TRUE, adapter.isHeartBeatEnabled(nullptr));
    // Catches counted while the cycle walks make it wait an hour per catch; the stop wakes it.
    for (int i = 0; i < 50; ++i) adapter.setCatchDeviceIsInProgress();
    adapter.stopHeartBeat();
    EXPECT_EQ(JNI_FALSE, adapter.isHeartBeatEnabled(nullptr));
    DeviceSleepModeControllerJniAdapter::setCatchPauseMilliseconds(1000);
}

TEST_F(UnopenedAdapter, EightStartsAtOnceLeaveNoThreadBehindTheStop) {
    for (int round = 0; round < 50; ++round) {
        const int before = processThreads();
        std::atomic<int> waiting(8);
        std::vector<std::thread> starters;
        for (int i = 0; i < 8; ++i) {
            starters.emplace_back([&] {
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                adapter.startHeartBeat(nullptr, 3600);
            });
        }
        for (std::thread& t : starters) t.join();
        EXPECT_EQ(JNI_TRUE, adapter.isHeartBeatEnabled(nullptr));
        adapter.stopHeartBeat();
        ASSERT_EQ(before, processThreads()) << "round " << round << ": a heart-beat thread outlived the stop";
    }
}

// The stop joins without the start/stop mutex: starts and stops at once from several threads
// still leave at most the one heart beat that the last stop ends.
TEST_F(UnopenedAdapter, StartsAndStopsAtOnceLeaveNoThreadBehindTheLastStop) {
    for (int round = 0; round < 50; ++round) {
        const int before = processThreads();
        adapter.startHeartBeat(nullptr, 3600);
        std::atomic<int> waiting(6);
        std::vector<std::thread> callers;
        for (int i = 0; i < 6; ++i) {
            callers.emplace_back([&, i] {
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                if (i % 3 == 0)
                    adapter.stopHeartBeat();
                else
                    adapter.startHeartBeat(nullptr, 3600);
            });
        }
        for (std::thread& t : callers) t.join();
        adapter.stopHeartBeat();
        EXPECT_EQ(JNI_FALSE, adapter.isHeartBeatEnabled(nullptr)) << "round " << round;
        ASSERT_EQ(before, processThreads()) << "round " << round << ": a heart-beat thread outlived the last stop";
    }
}

TEST_F(UnopenedAdapter, RestComesWhileTheReceivePathAndTheHeartBeatRun) {
    for (int n = 1; n <= 20; ++n) adapter.insertDevice(serial(static_cast<unsigned char>(n)), 0x1100, 0, n % 2 == 0);
    adapter.connectPacketSignalRx();
    adapter.startHeartBeat(nullptr, 1);
    std::atomic<bool> stop(false);
    // Plays the kit's signal thread: emits received packets, registering the devices again.
    std::thread signal([&] {
        for (int i = 0; !stop; ++i) {
            const unsigned char n = static_cast<unsigned char>(1 + i % 20);
            port->getPacketSignalRx()(heardFrom(serial(n)));
            adapter.insertDevice(serial(n), 0x1100, 0, n % 2 == 0);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    adapter.bringToRest();
    EXPECT_EQ(JNI_FALSE, adapter.isHeartBeatEnabled(nullptr));
    EXPECT_FALSE(adapter.isPacketSignalRxConnected());
    stop = true;
    signal.join();
    // At rest: a heard device is no longer taken out of the registry.
    adapter.insertDevice(serial(30), 0x111E, 0, false);
    port->getPacketSignalRx()(heardFrom(serial(30)));
    EXPECT_TRUE(adapter.findDevice(serial(30)));
}

TEST(SleepModeAdapter, NothingEscapesTheDestructorOfARunningController) {
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(true);
    auto* adapter = new DeviceSleepModeControllerJniAdapter(port);
    adapter->insertDevice(serial(1), 0x1101, 0, true);
    adapter->startHeartBeat(nullptr, 1);
    adapter->connectPacketSignalRx();
    EXPECT_NO_THROW(delete adapter);
    DeviceSleepModeControllerJniAdapter withoutPort{std::shared_ptr<zadode::access::FT12_SerialPort>()};
    EXPECT_FALSE(withoutPort.createHelperInstances(nullptr, nullptr));
}

}  // namespace
