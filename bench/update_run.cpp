// The firmware update engine at the line's real pace, and the S-record reader.
//
// UpdateRunRealPace/K: a 64 KiB image at address 0 to K simulated devices,
// with the run's real pauses, devices answering at once and rebooting in
// 0 s, the port's 800 ms confirmation time-out and the simulator pacing
// every FT1.2 unit at 11 bits per octet, 19200 baud. Measured is
// updateImage to setValMax, against the floor of a loss-free run
//   T_floor = (6 + 10K + 6a) s
//           + tau * (98 + 915K + sum_j (316 n_j + K (192 + 2 s_j + ceil(n_j / 8))))
// (a areas of n_j blocks, s_j = 2 at address 0, else 6; tau = 11 / 19200 s).
// Counters: floor, measured / floor, octets the line carried, and the
// library's CPU time per block sent.
//
// ReadSRecord1MiB: the reader on a 1 MiB S3 image, in image octets per second.
#include "support/UpdateRun.h"
#include "updateClient/CSrecords.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

using namespace updatetest;

const double Tau = 11.0 / 19200.0;

double cpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double floorSeconds(int devices, const std::vector<Area>& areas)
{
    double octets = 98 + 915.0 * devices;
    for (const Area& a : areas) {
        const double n = static_cast<double>((a.data.size() + 127) / 128);
        const double s = a.address == 0 ? 2 : 6;
        octets += 316 * n + devices * (192 + 2 * s + std::ceil(n / 8));
    }
    return 6 + 10.0 * devices + 6.0 * static_cast<double>(areas.size()) + Tau * octets;
}

void UpdateRunRealPace(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const std::vector<Area> image{{0, pattern(65536, 42)}};
    for (auto _ : state) {
        UpdateRun run(false, 200);
        for (int k = 0; k < devices; ++k) {
            char sn[32];
            std::snprintf(sn, sizeof sn, "00 FA 00 00 00 %02X", k + 1);
            run.addDevice(static_cast<unsigned short>(0x1101 + k), sn);
        }
        const std::string path = run.writeImage(image);
        run.sim.call("{\"cmd\":\"pace\",\"baud\":19200,\"bits\":11}");
        const double cpu0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        run.engine->updateImage(path);
        if (!run.listener.waitValMax(1, 900)) {
            state.SkipWithError("the run did not end");
            return;
        }
        const double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = cpuSeconds() - cpu0;
        Poco::JSON::Object::Ptr pace = run.sim.call("{\"cmd\":\"pace\"}");
        Poco::JSON::Object::Ptr octets = pace->getObject("octets");
        const double carried = octets->getValue<double>("host") + octets->getValue<double>("sim");
        std::size_t blocks = 0;
        for (const SentTelegram& t : run.sent())
            if (t.apci == 0x3F6 && (t.subType == 0x1F || t.subType == 0x36))
                ++blocks;
        bool complete = true;
        for (int k = 0; k < devices; ++k)
            complete = complete && run.holdsImage(static_cast<unsigned short>(0x1101 + k), image);
        const double floorS = floorSeconds(devices, image);
        state.SetIterationTime(measured);
        state.counters["floor_s"] = floorS;
        state.counters["measured_s"] = measured;
        state.counters["ratio"] = measured / floorS;
        state.counters["line_octets"] = carried;
        state.counters["cpu_us_per_block"] = blocks ? cpu * 1e6 / static_cast<double>(blocks) : 0;
        state.counters["all_updated"] = complete ? 1 : 0;
    }
}
BENCHMARK(UpdateRunRealPace)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void ReadSRecord1MiB(benchmark::State& state)
{
    const std::vector<Area> image{{0x100000, pattern(1 << 20, 7)}};
    const std::string path = "/tmp/update_bench_" + std::to_string(getpid()) + ".s19";
    std::ofstream(path) << srecordText(image);
    for (auto _ : state) {
        srec::CSRecordDatei reader(path);
        benchmark::DoNotOptimize(reader.getGesamtLaenge());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
    unlink(path.c_str());
}
BENCHMARK(ReadSRecord1MiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
