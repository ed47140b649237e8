#pragma once

#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Gives the device in programming mode a new RF domain address by system
// broadcast (A_DomainAddress_Write), optionally checking first that exactly
// one device is in programming mode and reading the address back.
class DomainAddressProgModeWrite : public SystemBroadcastService {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressProgModeWrite"

    DomainAddressProgModeWrite();
    explicit DomainAddressProgModeWrite(std::shared_ptr<ServicePort> servicePort);
    DomainAddressProgModeWrite(const Service& other);
    DomainAddressProgModeWrite(const DomainAddressProgModeWrite& other)
        : DomainAddressProgModeWrite(static_cast<const Service&>(other))
    {
    }
    virtual ~DomainAddressProgModeWrite();

    bool run(const std::vector<unsigned char>& domainAddress, bool checkOnlyOneDeviceInProgMode, bool validateWriting,
        unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
