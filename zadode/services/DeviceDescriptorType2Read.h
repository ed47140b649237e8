#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

namespace zadode {
namespace services {

// Reads a device's descriptor type 2 (manufacturer, application and
// channels): one A_DeviceDescriptor_Read of type 2, answered by
// A_DeviceDescriptor_Response. The error descriptor type 63 is a negative
// response (8206).
class DeviceDescriptorType2Read : public ServiceDefaults<DeviceDescriptorType2Read, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "DeviceDescriptorType2Read"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a DeviceDescriptorType2Read.
class DeviceDescriptorType2Read_Out : public ServiceOutputs {
public:
    explicit DeviceDescriptorType2Read_Out(DeviceDescriptorType2Read& service)
        : ServiceOutputs(service)
    {
    }

    unsigned short getManufacturer() const;
    unsigned short getApplicationId() const;
    unsigned char getApplicationVersion() const;
    unsigned char getManagementProfile() const;
    unsigned short getChannelCodeA() const;
    unsigned short getChannelCodeB() const;
    unsigned short getChannelCodeC() const;
    unsigned short getChannelCodeD() const;
    unsigned char getChannelCountA() const;
    unsigned char getChannelCountB() const;
    unsigned char getChannelCountC() const;
    unsigned char getChannelCountD() const;
};

} // namespace services
} // namespace zadode
