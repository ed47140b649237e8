#ifndef ZADODE_KNX_DEVICEDESCRIPTORFORMATTERS_H
#define ZADODE_KNX_DEVICEDESCRIPTORFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/WordFormatter.h"

namespace zadode {
namespace knx {

// A_DeviceDescriptor_Read and _Response carry the descriptor type in the six
// data bits of the APCI octet (Frame::setApciData); 63 in a response marks
// an unsupported type.
const unsigned char DeviceDescriptorType_Error = 63;

// Payload of A_DeviceDescriptor_Response of type 0: the mask version.
class DeviceDescriptorType0_Response_Formatter : public Formatter
{
public:
    DeviceDescriptorType0_Response_Formatter();
    ~DeviceDescriptorType0_Response_Formatter() override;

    unsigned short getMaskVersion() const { return maskVersion_.get(); }
    void setMaskVersion(unsigned short maskVersion) { maskVersion_.set(maskVersion); }

private:
    WordFormatter maskVersion_;
};

// Payload of A_DeviceDescriptor_Response of type 2 (14 octets): manufacturer
// (2), application id (2), application version (1), management profile (1),
// then four channel words A to D, each with the channel count in its high 3
// bits and the channel code in its low 13 bits.
class DeviceDescriptorType2_Response_Formatter : public Formatter
{
public:
    static const int Channels = 4;

    DeviceDescriptorType2_Response_Formatter();
    ~DeviceDescriptorType2_Response_Formatter() override;

    unsigned short getManufacturer() const { return manufacturer_.get(); }
    void setManufacturer(unsigned short value) { manufacturer_.set(value); }
    unsigned short getApplicationId() const { return applicationId_.get(); }
    void setApplicationId(unsigned short value) { applicationId_.set(value); }
    unsigned char getApplicationVersion() const { return applicationVersion_.get(); }
    void setApplicationVersion(unsigned char value) { applicationVersion_.set(value); }
    unsigned char getManagementProfile() const { return managementProfile_.get(); }
    void setManagementProfile(unsigned char value) { managementProfile_.set(value); }
    // Channel 0 is A, 3 is D; other indexes give 0 and are ignored on setting.
    unsigned char getChannelCount(int channel) const;
    unsigned short getChannelCode(int channel) const;
    void setChannel(int channel, unsigned char count, unsigned short code);

private:
    WordFormatter manufacturer_;
    WordFormatter applicationId_;
    ByteFormatter applicationVersion_;
    ByteFormatter managementProfile_;
    WordFormatter channels_[Channels];
};

} // namespace knx
} // namespace zadode

#endif
