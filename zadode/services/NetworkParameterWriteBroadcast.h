#pragma once

#include "zadode/services/BroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Writes a network parameter of every device by broadcast: one
// A_NetworkParameter_Write; no answer is awaited.
class NetworkParameterWriteBroadcast : public BroadcastService {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterWriteBroadcast"

    NetworkParameterWriteBroadcast();
    explicit NetworkParameterWriteBroadcast(std::shared_ptr<ServicePort> servicePort);
    NetworkParameterWriteBroadcast(const Service& other);
    NetworkParameterWriteBroadcast(const NetworkParameterWriteBroadcast& other)
        : NetworkParameterWriteBroadcast(static_cast<const Service&>(other))
    {
    }
    virtual ~NetworkParameterWriteBroadcast();

    bool run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value);
    // One value byte.
    bool run(unsigned short objectType, unsigned char propertyId, unsigned char value);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
