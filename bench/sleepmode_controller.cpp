// The sleep-mode controller's receive path and heart-beat cycle with many registered devices.
//
// - UnregisteredSender: one received system broadcast from a device that is not registered
//   (decoded, looked up, dropped); its cost should not depend on the registry's size.
// - CycleWalk: one heart-beat cycle over N plain devices on a port without a line, so every
//   send fails at once: the walk's own CPU (three devices get frames, the rest are skipped).
// - CycleOnLine: the same cycle against the simulated transceiver answering at once: the
//   latency to the heart-beat telegram (six own frames and the heart beat, each confirmed).
// - CaughtDevice: a registered device's frame until the callback (five confirmed sends).
// - StopDuringCycle: stopHeartBeat issued while the cycle's first answered standby-on waits
//   for an answer that never comes, three such devices registered: the time until the stop
//   returns (the exchange under way, then the five standby-off broadcasts). The argument is
//   the transmit thread's pause in milliseconds (0: no transmit thread); with a pause the
//   stop queues its broadcasts and returns, and they go out at the thread's pace.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"

#include "support/SimTransceiver.h"

#include <Poco/Logger.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes serial(int n) {
    return Bytes{0x00, 0xFA, 0x00, static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
                 static_cast<unsigned char>(n)};
}

std::shared_ptr<zadode::access::TelegramPacket> heardFrom(const Bytes& sn) {
    Bytes cemi = {0x29, 0x0A, 0x02, 0x08, 0x0E};  // L_Data.ind, RF information, RF-Info
    cemi.insert(cemi.end(), sn.begin(), sn.end());
    const Bytes rest = {0x00, 0xAC, 0xE0, 0x11, 0x0B, 0x00, 0x01, 0x01, 0x00, 0x81};
    cemi.insert(cemi.end(), rest.begin(), rest.end());
    return std::make_shared<zadode::access::TelegramPacket>(cemi);
}

void quiet() { Poco::Logger::root().setLevel("none"); }

// A port opened on the simulated transceiver, confirming as the serial-port bridge sets it up.
std::shared_ptr<zadode::access::FT12_SerialPort> openedPort(simtest::SimTransceiver& sim) {
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    port->open(sim.slavePath());
    port->setLDataConfirmTimeout(800);
    return port;
}

void registerPlain(DeviceSleepModeControllerJniAdapter& adapter, int count) {
    for (int i = 1; i <= count; ++i) adapter.insertDevice(serial(i), static_cast<unsigned short>(i), 0xFF, false);
}

void BM_UnregisteredSender(benchmark::State& state) {
    quiet();
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    DeviceSleepModeControllerJniAdapter adapter(port);
    registerPlain(adapter, static_cast<int>(state.range(0)));
    const auto packet = heardFrom(serial(0xFFFFFF));
    for (auto _ : state) adapter.onRxPacket(packet);
}
BENCHMARK(BM_UnregisteredSender)->Arg(1000)->Arg(10000);

void BM_CycleWalk(benchmark::State& state) {
    quiet();
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    DeviceSleepModeControllerJniAdapter adapter(port);
    registerPlain(adapter, static_cast<int>(state.range(0)));
    for (auto _ : state) adapter.onHeartBeatTimeElapsed();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CycleWalk)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_CycleOnLine(benchmark::State& state) {
    quiet();
    simtest::SimTransceiver sim;
    DeviceSleepModeControllerJniAdapter adapter(openedPort(sim));
    registerPlain(adapter, static_cast<int>(state.range(0)));
    for (auto _ : state) adapter.onHeartBeatTimeElapsed();
}
BENCHMARK(BM_CycleOnLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_CaughtDevice(benchmark::State& state) {
    quiet();
    simtest::SimTransceiver sim;
    DeviceSleepModeControllerJniAdapter adapter(openedPort(sim));
    registerPlain(adapter, 1000);
    const Bytes target = serial(500);
    const auto packet = heardFrom(target);
    for (auto _ : state) {
        state.PauseTiming();
        adapter.insertDevice(target, 500, 0xFF, false);
        state.ResumeTiming();
        adapter.onRxPacket(packet);
    }
}
BENCHMARK(BM_CaughtDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_StopDuringCycle(benchmark::State& state) {
    quiet();
    simtest::SimTransceiver sim;
    const auto port = openedPort(sim);
    DeviceSleepModeControllerJniAdapter adapter(port);
    for (int n = 1; n <= 3; ++n) {
        const Bytes sn6 = serial(n);
        const std::string sn = simtest::hexString(simtest::Bytes(sn6.begin(), sn6.end()));
        sim.call("{\"cmd\":\"sleeper\",\"ia\":\"1.1." + std::to_string(n) + "\",\"sn\":\"" + sn +
                 "\",\"answer\":\"never\"}");
    }
    const long pause = static_cast<long>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (pause > 0) {
            // What the last stop queued goes out first, then the pace starts again.
            port->startTxThread(0);
            while (port->getTxQueueSize() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            port->startTxThread(pause);
        }
        adapter.clear();  // registered afresh: not yet attempted
        for (int n = 1; n <= 3; ++n) adapter.insertDevice(serial(n), static_cast<unsigned short>(0x1100 + n), 0xFF, true);
        const std::size_t since = sim.mark();
        adapter.startHeartBeat(nullptr, 60);
        // The first device's standby-on is on the line and waits for its answer.
        sim.waitHostCemi("11 00 .. .. .. .. 00 00 0F 03 E4 C3 51 48", 10.0, since);
        state.ResumeTiming();
        adapter.stopHeartBeat();
    }
}
BENCHMARK(BM_StopDuringCycle)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
