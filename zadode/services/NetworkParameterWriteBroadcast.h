#pragma once

#include "zadode/services/BroadcastService.h"
#include "zadode/services/ServiceDefaults.h"

#include <vector>

namespace zadode {
namespace services {

// Writes a network parameter of every device by broadcast: one
// A_NetworkParameter_Write; no answer is awaited.
class NetworkParameterWriteBroadcast : public ServiceDefaults<NetworkParameterWriteBroadcast, BroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterWriteBroadcast"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value);
    // One value byte.
    bool run(unsigned short objectType, unsigned char propertyId, unsigned char value);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
