#pragma once

#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"
#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Writes a network parameter by system broadcast (A_NetworkParameter_Write)
// and takes the first A_NetworkParameter_Response of any sender, or, with an
// expected sender ("input.ExpectedSender", 6 octets), the first one from that
// device (its RF serial number, or the first six octets of the answered value
// when the answer carries no RF serial number).
class NetworkParameterWriteSystemBroadcast : public ServiceDefaults<NetworkParameterWriteSystemBroadcast, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterWriteSystemBroadcast"
    static const std::string ExpectedSender_In; // "input.ExpectedSender", byte vector (empty: any sender)

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value);
    bool run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value,
        const std::vector<unsigned char>& expectedSender);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a NetworkParameterWriteSystemBroadcast.
class NetworkParameterWriteSystemBroadcast_Out : public ServiceOutputs {
public:
    explicit NetworkParameterWriteSystemBroadcast_Out(NetworkParameterWriteSystemBroadcast& service)
        : ServiceOutputs(service)
    {
    }

    unsigned short getObjectType() const;
    unsigned char getPropertyId() const;
    const std::vector<unsigned char>& getValue() const;
};

} // namespace services
} // namespace zadode
