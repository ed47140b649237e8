#pragma once

#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Reads a network parameter by system broadcast (A_NetworkParameter_Read)
// and takes the first A_NetworkParameter_Response of any sender.
class NetworkParameterReadSystemBroadcast : public SystemBroadcastService {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterReadSystemBroadcast"

    NetworkParameterReadSystemBroadcast();
    explicit NetworkParameterReadSystemBroadcast(std::shared_ptr<ServicePort> servicePort);
    NetworkParameterReadSystemBroadcast(const Service& other);
    NetworkParameterReadSystemBroadcast(const NetworkParameterReadSystemBroadcast& other)
        : NetworkParameterReadSystemBroadcast(static_cast<const Service&>(other))
    {
    }
    virtual ~NetworkParameterReadSystemBroadcast();

    bool run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& testInfo);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a NetworkParameterReadSystemBroadcast.
class NetworkParameterReadSystemBroadcast_Out {
public:
    explicit NetworkParameterReadSystemBroadcast_Out(NetworkParameterReadSystemBroadcast& service);
    ~NetworkParameterReadSystemBroadcast_Out();

    unsigned short getObjectType() const;
    unsigned char getPropertyId() const;
    const std::vector<unsigned char>& getTestInfoAndResult() const;

private:
    NetworkParameterReadSystemBroadcast& service_;
};

} // namespace services
} // namespace zadode
