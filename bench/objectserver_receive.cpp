// Received group-value writes through the object server: packet in, store
// update, events out. The store holds N objects, each on its own group
// address; the cost of one telegram should not depend on N.

#include "objectserver/ObjectServer.h"
#include "objectserver/stl/STLObjectStore.h"

#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"

#include "support/SimTransceiver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <memory>
#include <string>
#include <vector>

using namespace zadode::objectserver;

namespace {

const int FirstAddress = 0x0801;

// A group-value write to `address` carrying one octet.
std::shared_ptr<zadode::access::TelegramPacket> writeTelegram(int address, unsigned char value)
{
    std::vector<unsigned char> cemi = {
        0x29,                                        // L_Data.ind
        0x00,                                        // no additional information
        0xBC,                                        // standard frame, low priority
        0xE0,                                        // group destination, hop count 6
        0x11, 0x05,                                  // source 1.1.5
        static_cast<unsigned char>(address >> 8),    // destination
        static_cast<unsigned char>(address & 0xFF),
        0x02,                                        // one octet behind the APCI octet
        0x00, 0x80,                                  // A_GroupValue_Write
        value};
    return std::make_shared<zadode::access::TelegramPacket>(cemi);
}

void fill(ObjectServer& server, int count)
{
    for (int i = 0; i < count; ++i)
    {
        ComObject object;
        object.setNumber(i);
        object.setObjectSize(7);
        object.setCommunicationFlag(1);
        object.setWriteFlag(1);
        server.addComObject(object);
        const std::string id = "GA" + std::to_string(i);
        server.addGroupAddress(id, static_cast<unsigned short>(FirstAddress + i), id);
        server.setAssociations(i, id, std::vector<std::string>());
    }
}

// Through the port's received-packet signal, as the signal thread calls it.
void BM_ReceivedGroupWrites(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    ObjectServer server(std::make_shared<STLObjectStore>(), port);
    fill(server, objects);
    long long events = 0;
    server.getEventSignal().connect([&events](const ComObjectList&, int code) {
        if (code == ObjectServerEvents::GroupValueWrite_Ind)
            ++events;
    });

    // Telegrams spread over the whole store, each changing its object's value.
    std::vector<std::shared_ptr<zadode::access::TelegramPacket>> telegrams;
    for (int i = 0; i < 1024; ++i)
        telegrams.push_back(writeTelegram(FirstAddress + (i * 7919) % objects, static_cast<unsigned char>(i)));

    std::size_t next = 0;
    for (auto _ : state)
    {
        port->getPacketSignalRx()(telegrams[next]);
        next = (next + 1) % telegrams.size();
    }
    if (events != static_cast<long long>(state.iterations()))
        state.SkipWithError("a telegram was not taken");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ReceivedGroupWrites)->Arg(100)->Arg(1000)->Arg(10000);

// The whole road: the simulated transceiver sends a burst of writes over
// FT1.2, the port's receive thread acknowledges them and its signal thread
// hands them to the server. Bounded by the simulated line, not the server.
void BM_ReceivedGroupWritesFromTransceiver(benchmark::State& state)
{
    const int burst = static_cast<int>(state.range(0));
    simtest::SimTransceiver sim;
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(true);
    port->open(sim.slavePath());
    ObjectServer server(std::make_shared<STLObjectStore>(), port);
    fill(server, 10000);

    std::mutex mutex;
    std::condition_variable counted;
    long long events = 0;
    server.getEventSignal().connect([&](const ComObjectList&, int code) {
        if (code != ObjectServerEvents::GroupValueWrite_Ind)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        ++events;
        counted.notify_all();
    });

    const std::string telegram = simtest::hexString(writeTelegram(FirstAddress + 4711, 0x01)->getBuffer());
    long long expected = 0;
    for (auto _ : state)
    {
        expected += burst;
        const auto start = std::chrono::steady_clock::now();
        sim.inject(telegram, burst);
        std::unique_lock<std::mutex> lock(mutex);
        if (!counted.wait_for(lock, std::chrono::seconds(60), [&] { return events >= expected; }))
        {
            state.SkipWithError("the burst did not arrive");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * burst);
    port->close();
}

BENCHMARK(BM_ReceivedGroupWritesFromTransceiver)->Arg(2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
