// libFuzzer target: the cEMI frame decoder, plain and as a telegram
// template, and the RF address extraction on whatever it accepted.
#include "zadode/knx/ApplicationTelegramScaffold.h"
#include "zadode/knx/GenericTelegram.h"
#include "zadode/knx/PropertyValueFormatters.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include <Poco/Exception.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zadode::knx;

namespace {

typedef GenericTelegram<cemi::Frame, 0, true, false> AnyTelegram;
typedef ApplicationTelegramScaffold<GenericTelegram<cemi::Frame, 0x29, false, true>, 0x3D6,
                                    PropertyValue_Data_Formatter>
    PropertyValueResponseInd;

// A frame that read without error must write back to the octets it took.
void checkRoundTrip(cemi::Frame& frame, const uint8_t* data, size_t size)
{
    std::vector<unsigned char> out;
    frame.write(out);
    if (out.size() > size)
        std::abort();
    for (size_t i = 0; i < out.size(); ++i) {
        // Control field 1 may gain the extended-frame mark for long frames.
        unsigned char expected = data[i];
        if (i == 2 + static_cast<size_t>(data[1]) && frame.getLength() > 15)
            expected &= 0x7F;
        if (out[i] != expected)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        cemi::Frame frame;
        frame.read(data, size);
        std::vector<unsigned char> serial;
        cemi::extractRfAddress(frame, serial);
        if (!serial.empty() && serial.size() != 6)
            std::abort();
        checkRoundTrip(frame, data, size);
    } catch (const Poco::Exception&) {
    }
    try {
        AnyTelegram any;
        any.addFormatter(any.getGreedyFormatter());
        any.read(data, size);
        (void)any.isValid();
    } catch (const Poco::Exception&) {
    }
    try {
        PropertyValueResponseInd response;
        response.read(data, size);
        (void)response.isValid();
    } catch (const Poco::Exception&) {
    }
    return 0;
}
