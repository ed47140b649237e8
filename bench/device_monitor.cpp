// The device monitor's counting through the port's received-packet signal, as the signal
// thread calls it: with 100, 1,000 and 10,000 records the cost of one frame should grow only
// with the logarithm of the table. Then the same with both of the adapter's events wanted and
// none due (device info every 1,000 frames, a watched battery that keeps its state), which
// runs the adapter's callback for every frame. Last, a transmitter that names a new serial
// number in every frame with the table at its cap: each frame makes a record and drops the one
// heard longest ago.

#include "access/DeviceMonitor.h"
#include "vostrel/DeviceMonitorJniAdapter.h"

#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using zadode::access::DeviceMonitor;
using zadode::access::DeviceMonitorInfo;

namespace {

const unsigned char kSerialHead[] = {0x00, 0xFA, 0x10, 0x00};

// A system broadcast from device `n` (address 0x1000 + n, serial 00 FA 10 00 + n) with RF
// information: signal strong, battery ok.
std::shared_ptr<zadode::access::TelegramPacket> broadcast(int n) {
    const unsigned char hi = static_cast<unsigned char>(n >> 8);
    const unsigned char lo = static_cast<unsigned char>(n & 0xFF);
    const unsigned short source = static_cast<unsigned short>(0x1000 + n);
    std::vector<unsigned char> cemi = {
        0x29,                                   // L_Data.ind
        0x0A,                                   // ten octets of additional information
        0x02, 0x08,                             // RF medium information, eight octets
        0x0E,                                   // RF-Info: signal strong, battery ok
        kSerialHead[0], kSerialHead[1], kSerialHead[2], kSerialHead[3], hi, lo,  // serial number
        0x00,                                   // LFN
        0xAC,                                   // standard frame, system broadcast, low priority
        0xE0,                                   // group destination, hop count 6
        static_cast<unsigned char>(source >> 8), static_cast<unsigned char>(source & 0xFF),
        0x00, 0x00,                             // destination 0/0/0
        0x01,                                   // L
        0x03, 0xE1};                            // A_DomainAddress_Read
    return std::make_shared<zadode::access::TelegramPacket>(cemi);
}

std::vector<std::shared_ptr<zadode::access::TelegramPacket>> spread(int records) {
    std::vector<std::shared_ptr<zadode::access::TelegramPacket>> packets;
    for (int i = 0; i < 1024; ++i) packets.push_back(broadcast((i * 7919) % records));
    return packets;
}

void fill(DeviceMonitor& monitor, int records) {
    for (int n = 0; n < records; ++n) {
        monitor.set(DeviceMonitor::Key(0x1000 + n, {kSerialHead[0], kSerialHead[1], kSerialHead[2], kSerialHead[3],
                                                     static_cast<unsigned char>(n >> 8),
                                                     static_cast<unsigned char>(n & 0xFF)}),
                    DeviceMonitorInfo(1, 0x0E));
    }
}

void BM_CountThroughReceiveSignal(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    DeviceMonitor monitor(*port);
    fill(monitor, records);
    const auto packets = spread(records);
    std::size_t next = 0;
    for (auto _ : state) {
        port->getPacketSignalRx()(packets[next]);
        next = (next + 1) % packets.size();
    }
    if (monitor.keys().size() != static_cast<std::size_t>(records)) state.SkipWithError("a record was added");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountThroughReceiveSignal)->Arg(100)->Arg(1000)->Arg(10000);

// The adapter on the same port, without Java: its callback finds nothing due and returns
// before it would need the Java VM.
void BM_BothEventsWantedNoneDue(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    DeviceMonitorJniAdapter adapter(port);
    adapter.connectDeviceInfoEventSignal(nullptr, nullptr, 1000);
    for (int n = 0; n < records; n += 10) {
        adapter.registerBatteryStatusChangedEvent(nullptr, nullptr, (jlong(0x00FA1000) << 16) | n, 1);
    }
    const auto packets = spread(records);
    std::size_t next = 0;
    for (auto _ : state) {
        port->getPacketSignalRx()(packets[next]);
        next = (next + 1) % packets.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BothEventsWantedNoneDue)->Arg(10000);

// Frames of 2 x Capacity senders in turn: when a sender comes round again, the Capacity
// senders heard since have dropped its record, so every frame is of a sender not in the table.
void BM_NewSenderInFullTable(benchmark::State& state) {
    const int cap = static_cast<int>(DeviceMonitor::Capacity);
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    DeviceMonitor monitor(*port);
    fill(monitor, cap);
    std::vector<std::shared_ptr<zadode::access::TelegramPacket>> packets;
    for (int n = cap; n < 3 * cap; ++n) packets.push_back(broadcast(n));
    std::size_t next = 0;
    for (auto _ : state) {
        port->getPacketSignalRx()(packets[next]);
        next = (next + 1) % packets.size();
    }
    if (monitor.keys().size() != DeviceMonitor::Capacity) state.SkipWithError("the table left its cap");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewSenderInFullTable);

}  // namespace

BENCHMARK_MAIN();
