#pragma once

#include "zadode/services/BroadcastService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Collects the individual addresses of the devices in programming mode: one
// A_IndividualAddress_Read by broadcast, then every A_IndividualAddress_Response
// during the whole wait time, in arrival order, duplicates kept.
class IndividualAddressProgModeRead : public ServiceDefaults<IndividualAddressProgModeRead, BroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressProgModeRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a IndividualAddressProgModeRead.
class IndividualAddressProgModeRead_Out : public ServiceOutputs {
public:
    explicit IndividualAddressProgModeRead_Out(IndividualAddressProgModeRead& service)
        : ServiceOutputs(service)
    {
    }

    const std::vector<unsigned short>& getIndividualAddresses() const;
};

} // namespace services
} // namespace zadode
