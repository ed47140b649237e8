// The unconfigured-device search over KNX RF with simulated devices that
// all answer inside the wait time. Reports, per run:
//   cpu_ms              process CPU time of the run: the library's work on
//                       the calling, receive and signal threads (the
//                       simulator is another process);
//   cpu_us_per_answer   (cpu of the run - cpu of a run nobody answers) / answers;
//   beyond_wait_ms      from the request's L_Data.con to the confirmed
//                       write-back of the RF domain address, minus the wait
//                       time the caller asked for;
//   to_restore_write_ms from the request's L_Data.con to the write-back's
//                       request reaching the transceiver, minus the wait time;
//   last_answer_to_restore_ms  from the last answer to the confirmed write-back.
// Times are the simulator's record times. The run fails when an answer is
// missing or out of arrival order.
#include "services/FindUnconfiguredDevices.h"
#include "support/SimTransceiver.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/ServicePort.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using zadode::services::FindUnconfiguredDevices;
using zadode::services::FindUnconfiguredDevices_Out;

const unsigned int WaitMs = 1000;

double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string serial(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "00 FA 00 00 %02X %02X", (i >> 8) & 0xFF, i & 0xFF);
    return text;
}

struct Bench {
    simtest::SimTransceiver sim;
    std::shared_ptr<zadode::access::FT12_SerialPort> port;
    std::shared_ptr<zadode::services::ServicePort> servicePort;

    Bench()
        : port(std::make_shared<zadode::access::FT12_SerialPort>(true))
    {
        port->open(sim.slavePath());
        port->setLDataConfirmTimeout(800);
        servicePort = std::make_shared<zadode::services::ServicePort>(port);
    }

    double runCpuMs(FindUnconfiguredDevices& find)
    {
        const double before = processCpuMs();
        find.runFindRfDevices(WaitMs);
        return processCpuMs() - before;
    }
};

void UnconfiguredSearch(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    Bench b;
    FindUnconfiguredDevices find(b.servicePort);
    const double idleCpu = b.runCpuMs(find); // nobody answers yet

    std::string sns;
    std::vector<std::vector<unsigned char>> expected;
    for (int i = 0; i < devices; ++i) {
        sns += (i ? ",\"" : "\"") + serial(i) + "\"";
        const simtest::Bytes sn = simtest::hexBytes(serial(i));
        expected.emplace_back(sn.begin(), sn.end());
    }
    // Spread over the first 60 % of the wait time.
    b.sim.call("{\"cmd\":\"rf_unconfigured\",\"sns\":[" + sns + "],\"spacing\":" +
        std::to_string(0.6 * WaitMs / 1000.0 / devices) + "}");

    double cpu = 0, beyond = 0, toWrite = 0, lastToRestore = 0;
    for (auto _ : state) {
        b.sim.call(R"({"cmd":"clear"})");
        cpu += b.runCpuMs(find);
        state.PauseTiming();
        if (FindUnconfiguredDevices_Out(find).getSerialNumbers() != expected) {
            state.SkipWithError("answers missing or out of arrival order");
            break;
        }
        const auto con = b.sim.frames("sim", "data", "2E 00 9C 60 00 00 05 FF");
        const auto answers = b.sim.frames("sim", "data", "29");
        const auto restored = b.sim.frames("sim", "data", "FB 00 00 01 52");
        const auto restoreWrite = b.sim.frames("host", "data", "F6 00 00 01 52 10 01 00 00 DE AD");
        if (con.empty() || restored.empty() || answers.empty() || restoreWrite.empty()) {
            state.SkipWithError("records incomplete");
            break;
        }
        beyond += (restored.back().t - con.front().t) * 1e3 - WaitMs;
        toWrite += (restoreWrite.back().t - con.front().t) * 1e3 - WaitMs;
        lastToRestore += (restored.back().t - answers.back().t) * 1e3;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / n;
    state.counters["cpu_us_per_answer"] = (cpu / n - idleCpu) * 1e3 / devices;
    state.counters["beyond_wait_ms"] = beyond / n;
    state.counters["to_restore_write_ms"] = toWrite / n;
    state.counters["last_answer_to_restore_ms"] = lastToRestore / n;
    state.SetItemsProcessed(static_cast<int64_t>(n) * devices);
}

} // namespace

BENCHMARK(UnconfiguredSearch)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
