/*
 * Packs the localisation command into an integer or its three octets, and registers the fields of
 * the three-octet report.
 */
#include "zadode/knx/LocalisationFormatters.h"

namespace zadode {
namespace knx {

unsigned int PropertyLocalisationCommand::build(bool disablePhysicalAction, bool start, unsigned short channelNumber)
{
    // The channel fills only the low 16 bits, so it cannot touch the flags: both flags with
    // channel 5 give 0x30005.
    return (disablePhysicalAction ? 0x20000u : 0u) | (start ? 0x10000u : 0u) | channelNumber;
}

std::vector<unsigned char> PropertyLocalisationCommand::buildVector(bool disablePhysicalAction, bool start,
                                                                    unsigned short channelNumber)
{
    const unsigned int value = build(disablePhysicalAction, start, channelNumber);
    // Bits 31..24 are always zero in build's result and are left out: 0x30005 becomes 03 00 05.
    return {static_cast<unsigned char>((value >> 16) & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
            static_cast<unsigned char>(value & 0xFF)};
}

LocalisationReport_TestInfoAndResult::LocalisationReport_TestInfoAndResult()
{
    addFormatter(&first_);
    addFormatter(&channelNumber_);
}

LocalisationReport_TestInfoAndResult::~LocalisationReport_TestInfoAndResult() = default;

} // namespace knx
} // namespace zadode
