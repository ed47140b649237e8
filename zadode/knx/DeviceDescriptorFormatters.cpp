/*
 * Lays out the two descriptor responses and packs each channel of type 2 into one 16-bit word. The
 * channel accessors check the index before touching the array, then split or join the word by
 * shifting and masking.
 */
#include "zadode/knx/DeviceDescriptorFormatters.h"

namespace zadode {
namespace knx {

DeviceDescriptorType0_Response_Formatter::DeviceDescriptorType0_Response_Formatter()
{
    addFormatter(&maskVersion_);
}

DeviceDescriptorType0_Response_Formatter::~DeviceDescriptorType0_Response_Formatter() = default;

DeviceDescriptorType2_Response_Formatter::DeviceDescriptorType2_Response_Formatter()
{
    addFormatter(&manufacturer_);
    addFormatter(&applicationId_);
    addFormatter(&applicationVersion_);
    addFormatter(&managementProfile_);
    // Registers channels A to D in array order, adding 8 octets to the 6 before them.
    for (WordFormatter& channel : channels_)
        addFormatter(&channel);
}

DeviceDescriptorType2_Response_Formatter::~DeviceDescriptorType2_Response_Formatter() = default;

unsigned char DeviceDescriptorType2_Response_Formatter::getChannelCount(int channel) const
{
    if (channel < 0 || channel >= Channels)
        return 0;
    // A word of 0x6005 gives count 3 here and code 5 in getChannelCode.
    return static_cast<unsigned char>(channels_[channel].get() >> 13);
}

unsigned short DeviceDescriptorType2_Response_Formatter::getChannelCode(int channel) const
{
    if (channel < 0 || channel >= Channels)
        return 0;
    return channels_[channel].get() & 0x1FFF;
}

void DeviceDescriptorType2_Response_Formatter::setChannel(int channel, unsigned char count, unsigned short code)
{
    if (channel < 0 || channel >= Channels)
        return;
    // Masking keeps an oversized value out of the other part: a count of 9 is stored as 1, and
    // code bits above the low 13 are dropped.
    channels_[channel].set(static_cast<unsigned short>(((count & 0x07) << 13) | (code & 0x1FFF)));
}

} // namespace knx
} // namespace zadode
