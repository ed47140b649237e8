#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Reads a network parameter of one device: one A_NetworkParameter_Read,
// answered by A_NetworkParameter_Response.
class NetworkParameterReadDevice : public ServiceDefaults<NetworkParameterReadDevice, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterReadDevice"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned short objectType, unsigned char propertyId,
        const std::vector<unsigned char>& testInfo);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a NetworkParameterReadDevice.
class NetworkParameterReadDevice_Out : public detail::NetworkParameterReadOutputs {
public:
    explicit NetworkParameterReadDevice_Out(NetworkParameterReadDevice& service)
        : NetworkParameterReadOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
