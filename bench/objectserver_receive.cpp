// Received group-value writes through the object server: packet in, store
// update, events out. The store holds N objects, each on its own group
// address; the cost of one telegram should not depend on N.

#include "objectserver/ObjectServer.h"
#include "objectserver/stl/STLObjectStore.h"

#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
