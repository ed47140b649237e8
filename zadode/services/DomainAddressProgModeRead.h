#pragma once

#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/SystemBroadcastService.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Collects the devices in programming mode with their RF domain addresses:
// one A_DomainAddress_Read by system broadcast, then every
// A_DomainAddress_Response with RF information during the whole wait time.
class DomainAddressProgModeRead : public ServiceDefaults<DomainAddressProgModeRead, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressProgModeRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a DomainAddressProgModeRead.
class DomainAddressProgModeRead_Out : public detail::DomainAddressOutputs {
public:
    explicit DomainAddressProgModeRead_Out(DomainAddressProgModeRead& service)
        : DomainAddressOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
