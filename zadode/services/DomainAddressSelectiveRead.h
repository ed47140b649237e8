#pragma once

#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/SystemBroadcastService.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Collects the devices selected by a type and a range of RF domain
// addresses: one A_DomainAddressSelective_Read by system broadcast, then every
// A_DomainAddress_Response with RF information during the whole wait time.
class DomainAddressSelectiveRead : public ServiceDefaults<DomainAddressSelectiveRead, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressSelectiveRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned char type, const std::vector<unsigned char>& startDomainAddress,
        const std::vector<unsigned char>& endDomainAddress, unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a DomainAddressSelectiveRead.
class DomainAddressSelectiveRead_Out : public detail::DomainAddressOutputs {
public:
    explicit DomainAddressSelectiveRead_Out(DomainAddressSelectiveRead& service)
        : DomainAddressOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
