// The device monitor on its own: records, text form, count wrap, the frames it counts, the
// callback's rules and the table's cap, fed TelegramPackets directly and through a port's
// received-packet signal.
#include "access/DeviceMonitor.h"
#include "access/DropBurst.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/ContainerPacket.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/PatternFormatter.h>
#include <Poco/StreamChannel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using zadode::access::DeviceMonitor;
using zadode::access::DeviceMonitorInfo;
using Bytes = std::vector<unsigned char>;

namespace {

const Bytes kSerial = {0x00, 0xFA, 0x10, 0x00, 0x00, 0x05};

// An A_GroupValue_Write from `source` to 1/1/1 with message code `code`, optionally with
// additional information blocks.
std::shared_ptr<zadode::access::TelegramPacket> frame(unsigned short source, unsigned char code = 0x29,
                                                      const Bytes& addInfo = Bytes(), bool systemBroadcast = false) {
    Bytes cemi = {code, static_cast<unsigned char>(addInfo.size())};
    cemi.insert(cemi.end(), addInfo.begin(), addInfo.end());
    const Bytes rest = {
        static_cast<unsigned char>(systemBroadcast ? 0xAC : 0xBC),  // ctrl1: bit 4 clear for a system broadcast
        0xE0,                                                       // ctrl2: group destination, hop count 6
        static_cast<unsigned char>(source >> 8), static_cast<unsigned char>(source & 0xFF),
        0x09, 0x01,  // destination 1/1/1
        0x01,        // L: one octet behind the TPCI octet
        0x00, 0x81}; // A_GroupValue_Write, value 1
    cemi.insert(cemi.end(), rest.begin(), rest.end());
    return std::make_shared<zadode::access::TelegramPacket>(cemi);
}

// RF medium information: type 02, length 08, RF-Info, six octets, LFN.
Bytes rfBlock(unsigned char rfInfo, const Bytes& six = kSerial) {
    Bytes b = {0x02, 0x08, rfInfo};
    b.insert(b.end(), six.begin(), six.end());
    b.push_back(0x00);
    return b;
}

DeviceMonitor::Key key(int address, const Bytes& serial = Bytes()) { return DeviceMonitor::Key(address, serial); }

Bytes serialOf(std::uint32_t n) {
    return {0x00, 0xFA, static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
            static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
}

// A system broadcast with RF information from 0x11FF naming serial number `n` (00 FA + n).
std::shared_ptr<zadode::access::TelegramPacket> broadcastOf(std::uint32_t n) {
    return frame(0x11FF, 0x29, rfBlock(0x0E, serialOf(n)), true);
}

std::string text(const DeviceMonitorInfo& info) {
    std::ostringstream os;
    info.toStream(os);
    return os.str();
}

}  // namespace

TEST(DeviceMonitorInfo, TextFormNamesTheRfInfoBits) {
    struct Row {
        unsigned char rfInfo;
        const char* expected;
    };
    const Row rows[] = {
        {0x00, "L_Data_Ind: 7\n"},
        {0x0E, "L_Data_Ind: 7\nSignal Strength: Strong\nRf Interface Signal Strength: Void\n"
               "Battery Status: Ok\nTransmitter Type: Bidirectional\n"},
        {0x15, "L_Data_Ind: 7\nSignal Strength: Weak\nRf Interface Signal Strength: Weak\n"
               "Battery Status: Weak\nTransmitter Type: Unidirectional\n"},
        {0xE8, "L_Data_Ind: 7\nSignal Strength: Medium\nRf Interface Signal Strength: Medium\n"
               "Battery Status: Weak\nTransmitter Type: Bidirectional\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.rfInfo));
        EXPECT_EQ(row.expected, text(DeviceMonitorInfo(7, row.rfInfo)));
    }
    const DeviceMonitorInfo info(1, 0x3F);
    EXPECT_EQ(3, info.getSignalStrength());
    EXPECT_EQ(3, info.getRfIntSignalStrength());
    EXPECT_EQ(1, info.getBatteryStatus());
    EXPECT_EQ(1, info.getRfTransmitterType());
}

TEST(DeviceMonitor, GetThrowsForAMissingKeyAndTryGetMakesAZeroRecord) {
    DeviceMonitor monitor;
    try {
        monitor.get(key(0x1105));
        FAIL() << "no exception";
    } catch (const zadode::access::AccessPortException& e) {
        EXPECT_EQ(4096, e.code());
        EXPECT_EQ("zadodeAccess exception: Associated DeviceMonitorInfo not found", e.displayText());
    }
    DeviceMonitorInfo out(9, 0x0E);
    monitor.tryGet(key(0x1105), out);
    EXPECT_EQ(0u, out.getIndCount());
    EXPECT_EQ(0, out.getRfInfo());
    EXPECT_TRUE(monitor.has(key(0x1105)));
    EXPECT_FALSE(monitor.has(key(0x1105, kSerial)));

    monitor.set(key(0x1105), DeviceMonitorInfo(3, 0x0E));
    monitor.tryGet(key(0x1105), out);
    EXPECT_EQ(3u, out.getIndCount());
    EXPECT_EQ(0x0E, out.getRfInfo());
    monitor.remove(key(0x1105));
    monitor.remove(key(0x1105));
    EXPECT_FALSE(monitor.has(key(0x1105)));
}

TEST(DeviceMonitor, CountsOnlyIndicationsAndKeepsTheLastValidRfInfo) {
    DeviceMonitor monitor;
    for (int i = 0; i < 5; ++i) monitor.onPacket(frame(0x1105));
    monitor.onPacket(frame(0x1105, 0x2E));                                  // L_Data.con
    monitor.onPacket(frame(0x1105, 0x11));                                  // L_Data.req
    monitor.onPacket(std::make_shared<zadode::access::TelegramPacket>(Bytes{0x29, 0x00, 0xBC}));  // cut short
    monitor.onPacket(std::make_shared<zadode::connector::ContainerPacket>(frame(0x1105)->getBuffer()));  // no telegram
    monitor.onPacket(nullptr);
    EXPECT_EQ(5u, monitor.get(key(0x1105)).getIndCount());
    EXPECT_EQ(0, monitor.get(key(0x1105)).getRfInfo());

    // A system broadcast with RF information makes the record of the serial octets.
    monitor.onPacket(frame(0x1105, 0x29, rfBlock(0x0E), true));
    EXPECT_EQ(1u, monitor.get(key(0x1105, kSerial)).getIndCount());
    EXPECT_EQ(0x0E, monitor.get(key(0x1105, kSerial)).getRfInfo());

    // RF information on another frame kind counts for the plain record; foreign or short
    // additional information counts and keeps the RF-Info.
    monitor.onPacket(frame(0x1105, 0x29, rfBlock(0x3F)));
    EXPECT_EQ(0x3F, monitor.get(key(0x1105)).getRfInfo());
    monitor.onPacket(frame(0x1105, 0x29, Bytes{0x03, 0x01, 0x55}));
    monitor.onPacket(frame(0x1105, 0x29, Bytes{0x02, 0x02, 0x1F, 0x00}));
    EXPECT_EQ(8u, monitor.get(key(0x1105)).getIndCount());
    EXPECT_EQ(0x3F, monitor.get(key(0x1105)).getRfInfo());

    monitor.onPacket(frame(0x1102));
    monitor.onPacket(frame(0x1101));
    monitor.onPacket(frame(0x1101, 0x29, rfBlock(0x02, {0x00, 0xFA, 0, 0, 0, 1}), true));
    monitor.onPacket(frame(0x1101, 0x29, rfBlock(0x02, {0x00, 0x01, 0, 0, 0, 1}), true));
    const std::vector<DeviceMonitor::Key> expected = {
        key(0x1101), key(0x1101, {0x00, 0x01, 0, 0, 0, 1}), key(0x1101, {0x00, 0xFA, 0, 0, 0, 1}),
        key(0x1102), key(0x1105), key(0x1105, kSerial)};
    EXPECT_EQ(expected, monitor.keys());
    EXPECT_TRUE(DeviceMonitor::isRfAddress(expected[1]));
    EXPECT_FALSE(DeviceMonitor::isRfAddress(expected[0]));
    monitor.clear();
    EXPECT_TRUE(monitor.keys().empty());
}

TEST(DeviceMonitor, TheCountWrapsAndTheCallbackComesEveryNthFrameOfEachRecord) {
    DeviceMonitor monitor;
    std::vector<std::pair<int, unsigned>> calls;
    monitor.setCallback(
        [&](const DeviceMonitor::Key& k, const DeviceMonitorInfo& info) {
            calls.emplace_back(DeviceMonitor::getAddress(k), info.getIndCount());
        },
        3);
    for (int i = 0; i < 7; ++i) {
        monitor.onPacket(frame(0x1101));
        monitor.onPacket(frame(0x1102));
    }
    const std::vector<std::pair<int, unsigned>> every3 = {{0x1101, 3}, {0x1102, 3}, {0x1101, 6}, {0x1102, 6}};
    EXPECT_EQ(every3, calls);

    // From 4294967294 on: 4294967295, then 0, which is a multiple of every period.
    calls.clear();
    monitor.set(key(0x1103), DeviceMonitorInfo(0xFFFFFFFEu, 0x0E));
    monitor.setCallback(
        [&](const DeviceMonitor::Key& k, const DeviceMonitorInfo& info) {
            calls.emplace_back(DeviceMonitor::getAddress(k), info.getIndCount());
        },
        2);
    monitor.onPacket(frame(0x1103));
    monitor.onPacket(frame(0x1103));
    monitor.onPacket(frame(0x1103));
    EXPECT_EQ((std::vector<std::pair<int, unsigned>>{{0x1103, 0}}), calls);
    EXPECT_EQ(1u, monitor.get(key(0x1103)).getIndCount());

    // Period 0, an empty callback, and a negative period (a huge unsigned one): no calls.
    calls.clear();
    monitor.setCallback([&](const DeviceMonitor::Key&, const DeviceMonitorInfo&) { calls.emplace_back(0, 0); }, 0);
    monitor.onPacket(frame(0x1103));
    monitor.setCallback(DeviceMonitor::Callback(), 1);
    monitor.onPacket(frame(0x1103));
    monitor.setCallback([&](const DeviceMonitor::Key&, const DeviceMonitorInfo&) { calls.emplace_back(0, 0); }, -1);
    monitor.onPacket(frame(0x1103));
    EXPECT_TRUE(calls.empty());
}

TEST(DeviceMonitor, TheCallbackMayUseTheMonitorAndNothingItThrowsEscapes) {
    DeviceMonitor monitor;
    int calls = 0;
    monitor.setCallback(
        [&](const DeviceMonitor::Key& k, const DeviceMonitorInfo&) {
            ++calls;
            EXPECT_EQ(1u, monitor.get(k).getIndCount());
            EXPECT_EQ(1u, monitor.keys().size());
            monitor.setCallback(
                [&](const DeviceMonitor::Key&, const DeviceMonitorInfo& info) {
                    ++calls;
                    if (info.getIndCount() == 2) throw Poco::IOException("handler");
                    if (info.getIndCount() == 3) throw std::runtime_error("handler");
                    throw 42;
                },
                1);
        },
        1);
    for (int i = 0; i < 4; ++i) monitor.onPacket(frame(0x1101));
    EXPECT_EQ(4, calls);
    EXPECT_EQ(4u, monitor.get(key(0x1101)).getIndCount());
}

TEST(DeviceMonitor, HearsThePortsReceivedPacketsUntilItGoesAndWaitsForAFrameInWork) {
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    auto monitor = std::make_unique<DeviceMonitor>(*port);
    port->getPacketSignalRx()(frame(0x1101));
    port->getPacketSignalTx()(frame(0x1102));
    EXPECT_EQ(1u, monitor->keys().size());

    // A frame whose callback is still running on another thread holds the destruction back.
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool release = false;
    std::atomic<bool> destroyed{false};
    monitor->setCallback(
        [&](const DeviceMonitor::Key&, const DeviceMonitorInfo&) {
            std::unique_lock<std::mutex> lock(m);
            entered = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        },
        1);
    std::thread signal([&] { port->getPacketSignalRx()(frame(0x1101)); });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    std::thread destroyer([&] {
        monitor.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed.load()) << "the monitor went while its callback ran";
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
        cv.notify_all();
    }
    signal.join();
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    port->getPacketSignalRx()(frame(0x1101));  // no subscriber left
}

TEST(DeviceMonitor, ItsOwnCallbackMayDestroyIt) {
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    DeviceMonitor* monitor = new DeviceMonitor(*port);
    monitor->setCallback([&](const DeviceMonitor::Key&, const DeviceMonitorInfo&) { delete monitor; }, 1);
    port->getPacketSignalRx()(frame(0x1101));
    port->getPacketSignalRx()(frame(0x1101));
}

// A transmitter naming a new serial number in every system broadcast fills the table to its cap
// and no further: each new record then drops the one heard longest ago, a device heard again
// stays, removed records leave no trace in the order, and the drops make one line with their
// count at error priority, the default level.
TEST(DeviceMonitor, AFullTableDropsTheRecordsHeardLongestAgoWithOneLogLine) {
    const std::size_t cap = DeviceMonitor::Capacity;
    std::ostringstream written;  // "priority name: text", a line each
    Poco::AutoPtr<Poco::FormattingChannel> capture(new Poco::FormattingChannel(
        new Poco::PatternFormatter("%p: %t"), new Poco::StreamChannel(written)));
    Poco::Logger& logger = Poco::Logger::get("zadode.access.DeviceMonitor");
    const int level = logger.getLevel();
    logger.setChannel(capture);
    logger.setLevel(Poco::Message::PRIO_ERROR);
    {
        DeviceMonitor monitor;
        monitor.onPacket(frame(0x1102));  // heard first, never again
        monitor.onPacket(frame(0x1105));  // heard first, and again below
        for (std::uint32_t n = 0; n < cap - 2; ++n) monitor.onPacket(broadcastOf(n));
        ASSERT_EQ(cap, monitor.keys().size());
        EXPECT_TRUE(monitor.has(key(0x1102)));
        monitor.onPacket(frame(0x1105));

        // Five new senders: 0x1102 and serial numbers 0 to 3 go.
        for (std::uint32_t n = cap; n < cap + 5; ++n) monitor.onPacket(broadcastOf(n));
        EXPECT_EQ(cap, monitor.keys().size());
        EXPECT_FALSE(monitor.has(key(0x1102)));
        for (std::uint32_t n = 0; n < 4; ++n) EXPECT_FALSE(monitor.has(key(0x11FF, serialOf(n)))) << n;
        EXPECT_TRUE(monitor.has(key(0x11FF, serialOf(4))));
        EXPECT_EQ(2u, monitor.get(key(0x1105)).getIndCount());
        EXPECT_EQ(1u, monitor.get(key(0x11FF, serialOf(cap + 4))).getIndCount());

        // A removed record makes room without a drop; the next new one drops serial number 5.
        monitor.remove(key(0x11FF, serialOf(4)));
        monitor.onPacket(broadcastOf(cap + 5));
        monitor.onPacket(broadcastOf(cap + 6));
        EXPECT_EQ(cap, monitor.keys().size());
        EXPECT_FALSE(monitor.has(key(0x11FF, serialOf(5))));
        EXPECT_TRUE(monitor.has(key(0x11FF, serialOf(6))));
        EXPECT_TRUE(monitor.has(key(0x1105)));

        // After clear the table fills again without drops.
        monitor.clear();
        for (std::uint32_t n = 0; n < 3; ++n) monitor.onPacket(broadcastOf(n));
        EXPECT_EQ(3u, monitor.keys().size());
    }
    logger.setChannel(nullptr);
    logger.setLevel(level);
    EXPECT_EQ("Error: Device table full (16384 records): 6 records heard longest ago dropped\n", written.str());
}

// A burst is handed over once it has been quiet for a second, or after a minute of a flood
// that never pauses; each drop is counted in exactly one burst.
TEST(DropBurst, ABurstEndsAfterASecondWithoutDropsOrAfterAMinute) {
    using zadode::access::DropBurst;
    using std::chrono::milliseconds;
    const DropBurst::Clock::time_point t0;
    DropBurst burst;
    EXPECT_FALSE(burst.pending());
    EXPECT_EQ(0u, burst.takeDue(t0 + milliseconds(5000)));
    burst.add(t0);
    burst.add(t0 + milliseconds(600));
    EXPECT_EQ(0u, burst.takeDue(t0 + milliseconds(1599)));
    EXPECT_EQ(2u, burst.takeDue(t0 + milliseconds(1600)));
    EXPECT_FALSE(burst.pending());

    // A drop every 100 ms for 150 s: handed over at 60 s and 120 s, the rest at the end.
    std::vector<std::size_t> handed;
    const DropBurst::Clock::time_point t1 = t0 + milliseconds(10000);
    for (int i = 0; i < 1500; ++i) {
        burst.add(t1 + milliseconds(100 * i));
        if (const std::size_t n = burst.takeDue(t1 + milliseconds(100 * i))) handed.push_back(n);
    }
    handed.push_back(burst.takeAll());
    EXPECT_EQ((std::vector<std::size_t>{601, 601, 298}), handed);
    EXPECT_EQ(0u, burst.takeAll());
}
