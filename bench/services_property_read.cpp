// Property reads through PropertyValueRead against a simulated device that
// answers at once. Real time includes the simulator's own latency; the
// process CPU time counts only this process, i.e. the library's work on the
// calling, receive and signal threads (the simulator runs in another process).
#include "support/SimTransceiver.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/PropertyValueRead.h"
#include "zadode/services/ServicePort.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void PropertyValueReadRoundTrip(benchmark::State& state)
{
    simtest::SimTransceiver sim;
    sim.call(R"({"cmd":"device","ia":"1.1.5","properties":{"0/11":"00 FA 11 22 33 44"}})");
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(true);
    port->open(sim.slavePath());
    port->setLDataConfirmTimeout(800);
    auto servicePort = std::make_shared<zadode::services::ServicePort>(port);
    // Keep the simulator's record from growing without bound.
    sim.call(R"({"cmd":"config","record_limit":1000})");

    for (auto _ : state) {
        zadode::services::PropertyValueRead read(servicePort);
        read.run(0x1105, 0, 11, 1, 1);
        benchmark::DoNotOptimize(zadode::services::PropertyValueRead_Out(read).getData().size());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(PropertyValueReadRoundTrip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
