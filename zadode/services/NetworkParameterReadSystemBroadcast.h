#pragma once

#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/SystemBroadcastService.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Reads a network parameter by system broadcast (A_NetworkParameter_Read)
// and takes the first A_NetworkParameter_Response of any sender.
class NetworkParameterReadSystemBroadcast : public ServiceDefaults<NetworkParameterReadSystemBroadcast, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterReadSystemBroadcast"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& testInfo);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a NetworkParameterReadSystemBroadcast.
class NetworkParameterReadSystemBroadcast_Out : public detail::NetworkParameterReadOutputs {
public:
    explicit NetworkParameterReadSystemBroadcast_Out(NetworkParameterReadSystemBroadcast& service)
        : NetworkParameterReadOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
