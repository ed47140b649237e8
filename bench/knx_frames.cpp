// Encode and decode of a typical cEMI L_Data frame.
#include "zadode/knx/ApplicationTelegramScaffold.h"
#include "zadode/knx/GenericTelegram.h"
#include "zadode/knx/PropertyValueFormatters.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zadode::knx;

typedef GenericTelegram<cemi::Frame, 0x11, false, true> LDataReq;
typedef GenericTelegram<cemi::Frame, 0x29, false, true> LDataInd;
typedef ApplicationTelegramScaffold<LDataReq, 0x3D5, PropertyValue_Read_Formatter> PropertyValueReadReq;
typedef ApplicationTelegramScaffold<LDataInd, 0x3D6, PropertyValue_Data_Formatter> PropertyValueResponseInd;

// A property value read request, into a vector that is reused.
void EncodePropertyValueRead(benchmark::State& state)
{
    PropertyValueReadReq t;
    t.setDestAddress(0x1105);
    t.getDataFormatter().setPropertyId(11);
    t.getDataFormatter().setNumberOfElements(1);
    t.getDataFormatter().setStartIndex(1);
    std::vector<unsigned char> out;
    for (auto _ : state) {
        t.write(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(EncodePropertyValueRead);

// A group value write as the object server builds it, frame made each time.
void EncodeGroupValueWrite(benchmark::State& state)
{
    const std::vector<unsigned char> value = {0x0C, 0x1A};
    for (auto _ : state) {
        cemi::Frame f;
        f.setDefaults();
        f.setApci(0x080);
        f.setAddressType(AddressType::GroupAddress);
        f.setSystemBroadcastFlag(false);
        f.setDestAddress(0x0901);
        f.setData(value);
        std::vector<unsigned char> out;
        f.write(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(EncodeGroupValueWrite);

// A received property value response with RF information, template reused.
void DecodePropertyValueResponse(benchmark::State& state)
{
    const std::vector<unsigned char> in = {0x29, 0x0A, 0x02, 0x08, 0x3E, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                           0x06, 0xB0, 0x60, 0x11, 0x05, 0x00, 0x00, 0x0B, 0x03, 0xD6, 0x00,
                                           0x0B, 0x10, 0x01, 0x00, 0xC5, 0x00, 0x00, 0x00, 0x01};
    PropertyValueResponseInd t;
    for (auto _ : state) {
        t.read(in);
        benchmark::DoNotOptimize(t.isValid());
    }
}
BENCHMARK(DecodePropertyValueResponse);

// A received group value write: plain frame, then the sender's RF address.
void DecodeGroupValueWrite(benchmark::State& state)
{
    const std::vector<unsigned char> in = {0x29, 0x0A, 0x02, 0x08, 0x3E, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                           0x06, 0xAC, 0xE0, 0x11, 0x05, 0x09, 0x01, 0x03, 0x00, 0x80, 0x0C, 0x1A};
    for (auto _ : state) {
        cemi::Frame f;
        f.read(in);
        std::vector<unsigned char> serial;
        cemi::extractRfAddress(f, serial);
        benchmark::DoNotOptimize(serial.data());
        benchmark::DoNotOptimize(f.getData().data());
    }
}
BENCHMARK(DecodeGroupValueWrite);

} // namespace

BENCHMARK_MAIN();
