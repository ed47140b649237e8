// The port against the simulated transceiver, which answers at once:
// - the round trip of an L_Data.req until its L_Data.con has been taken
//   (median and 99th percentile per send, simulator latency included);
// - received frames delivered to a slot per second, in order, none lost;
// - CPU time of an open, idle port.
#include "support/SimTransceiver.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The simulator is declared before the port, so it is built first and destroyed last: the port
// opens on a path that exists, and this struct's hold on the port goes before the simulator does.
struct OpenPort {
  simtest::SimTransceiver sim;
  std::shared_ptr<zadode::access::FT12_SerialPort> port = std::make_shared<zadode::access::FT12_SerialPort>(true);
  OpenPort() {
    // Set before the port opens, so that no send can come ahead of the confirmation rule.
    sim.ldataConDefault("positive", 0);
    port->open(sim.slavePath());
  }
};

// Nearest rank on a sorted copy; the caller's samples keep their order. With 2000 samples, p =
// 0.99 gives 0.99 * 1999 + 0.5 = 1979.51, hence index 1979. An empty input gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

void SendUntilConfirmed(benchmark::State& state) {
  OpenPort p;
  auto packet = std::make_shared<zadode::access::TelegramPacket>(simtest::hexBytes("11 00 BC E0 00 00 09 01 01 00 81"));
  std::vector<double> micros;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    // Each send is timed on its own because the percentiles need single samples, not the mean over
    // the loop.
    p.port->send(packet);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  state.counters["median_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(SendUntilConfirmed)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void ReceivedFramesPerSecond(benchmark::State& state) {
  OpenPort p;
  const int frames = static_cast<int>(state.range(0));
  std::mutex mutex;
  std::condition_variable cv;
  int seen = 0;
  int outOfOrder = 0;
  unsigned char expected = 0;
  // Declared after the mutex, the condition variable and the counters its slot captures by
  // reference, so it disconnects before they are destroyed.
  boost::signals2::scoped_connection c = p.port->getPacketSignalRx().connect(
      [&](std::shared_ptr<zadode::connector::AbstractPacket> packet) {
        std::vector<unsigned char> b(packet->size());
        packet->writeToBuffer(b.data(), static_cast<unsigned int>(b.size()));
        // Only L_Data.ind (0x29) counts; other packets on the signal would inflate the total.
        if (b.empty() || b[0] != 0x29) return;
        std::lock_guard<std::mutex> lock(mutex);
        // Batch k follows batch k-1 and none comes back.
        if (b.back() < expected) ++outOfOrder;
        // The last octet is the batch number, 0 to 7. Frames of one batch look alike, so a swap
        // shows only across batches: 3, 2, 2 counts once, since the expectation drops to 2.
        expected = b.back();
        ++seen;
        cv.notify_all();
      });
  double total = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen = 0;
      expected = 0;
    }
    // Eight batches of numbered frames; the simulator sends without waiting
    // for each acknowledgement.
    const Clock::time_point t0 = Clock::now();
    // The frame count must be a multiple of 8: 1000 gives 8 * 125, but 1001 would still send 1000
    // and wait out the time limit.
    for (int batch = 0; batch < 8; ++batch) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "{\"cmd\":\"inject\",\"cemi\":\"29 00 BC E0 11 05 09 01 01 00 %02X\",\"count\":%d,"
                    "\"no_ack_wait\":true}",
                    static_cast<unsigned>(batch), frames / 8);
      p.sim.call(line);
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested before sleeping, so frames delivered during the injecting calls are
    // not missed.
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return seen >= frames; });
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    if (seen < frames) {
      std::fprintf(stderr, "seen %d of %d; simulator errors: %zu\n", seen, frames, p.sim.errors().size());
      for (const auto& e : p.sim.errors()) std::fprintf(stderr, "  %s\n", e.c_str());
      state.SkipWithError("frames lost");
    }
  }
  // Uses the summed time from the first inject to the last frame: 1000 frames in 20 rounds taking
  // 2 s in all give 10000 per second.
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames) * state.iterations() / total);
  state.counters["out_of_order"] = outOfOrder;
}
// Bursts within the signal queue's bound (1024 notifications).
BENCHMARK(ReceivedFramesPerSecond)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);

// User plus system time of all threads in this process, so the port's own threads are included.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void IdlePortCpu(benchmark::State& state) {
  OpenPort p;
  double share = 0;
  for (auto _ : state) {
    const double c0 = cpuSeconds();
    const Clock::time_point t0 = Clock::now();
    // The sleeping thread uses next to no CPU, so what accrues is the port's: 0.05 s over 10 s
    // reads as 0.5 percent.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    share = (cpuSeconds() - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["cpu_percent_of_core"] = share * 100.0;
}
BENCHMARK(IdlePortCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
