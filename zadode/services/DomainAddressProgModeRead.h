#pragma once

#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Collects the devices in programming mode with their RF domain addresses:
// one A_DomainAddress_Read by system broadcast, then every
// A_DomainAddress_Response with RF information during the whole wait time.
class DomainAddressProgModeRead : public SystemBroadcastService {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressProgModeRead"

    DomainAddressProgModeRead();
    explicit DomainAddressProgModeRead(std::shared_ptr<ServicePort> servicePort);
    DomainAddressProgModeRead(const Service& other);
    DomainAddressProgModeRead(const DomainAddressProgModeRead& other)
        : DomainAddressProgModeRead(static_cast<const Service&>(other))
    {
    }
    virtual ~DomainAddressProgModeRead();

    bool run(unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a DomainAddressProgModeRead.
class DomainAddressProgModeRead_Out {
public:
    explicit DomainAddressProgModeRead_Out(DomainAddressProgModeRead& service);
    ~DomainAddressProgModeRead_Out();

    const std::vector<std::vector<unsigned char>>& getSerialNumbers() const;
    const std::vector<std::vector<unsigned char>>& getDomainAddresses() const;
    const std::vector<unsigned short>& getIndividualAddresses() const;

private:
    DomainAddressProgModeRead& service_;
};

} // namespace services
} // namespace zadode
