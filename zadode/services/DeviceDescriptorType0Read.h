#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

namespace zadode {
namespace services {

// Reads a device's descriptor type 0 (mask version): one
// A_DeviceDescriptor_Read of type 0, answered by A_DeviceDescriptor_Response.
class DeviceDescriptorType0Read : public ServiceDefaults<DeviceDescriptorType0Read, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "DeviceDescriptorType0Read"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a DeviceDescriptorType0Read.
class DeviceDescriptorType0Read_Out : public ServiceOutputs {
public:
    explicit DeviceDescriptorType0Read_Out(DeviceDescriptorType0Read& service)
        : ServiceOutputs(service)
    {
    }

    unsigned short getMaskVersion() const;
};

} // namespace services
} // namespace zadode
