#ifndef ZADODE_KNX_LOCALISATIONFORMATTERS_H
#define ZADODE_KNX_LOCALISATIONFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/WordFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// The localisation command value (interface object 18, property 62):
// bit 17 disable physical action, bit 16 start, bits 15..0 channel number;
// on the radio bits 23..16, 15..8, 7..0 in this order.
struct PropertyLocalisationCommand
{
    static unsigned int build(bool disablePhysicalAction, bool start, unsigned short channelNumber);
    static std::vector<unsigned char> buildVector(bool disablePhysicalAction, bool start, unsigned short channelNumber);
    static bool isPhysicalActionDisabled(unsigned int value) { return (value & 0x20000) != 0; }
    static bool isStarted(unsigned int value) { return (value & 0x10000) != 0; }
    static unsigned short getChannelNumber(unsigned int value) { return static_cast<unsigned short>(value & 0xFFFF); }
};

// The three test-info octets of a localisation report (interface object 18,
// property 61): one octet not interpreted, then the channel number (2).
class LocalisationReport_TestInfoAndResult : public Formatter
{
public:
    LocalisationReport_TestInfoAndResult();
    ~LocalisationReport_TestInfoAndResult() override;

    unsigned short getChannelNumber() const { return channelNumber_.get(); }
    void setChannelNumber(unsigned short channelNumber) { channelNumber_.set(channelNumber); }

private:
    ByteFormatter first_;
    WordFormatter channelNumber_;
};

} // namespace knx
} // namespace zadode

#endif
