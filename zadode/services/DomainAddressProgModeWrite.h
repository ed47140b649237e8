#pragma once

#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Gives the device in programming mode a new RF domain address by system
// broadcast (A_DomainAddress_Write), optionally checking first that exactly
// one device is in programming mode and reading the address back.
class DomainAddressProgModeWrite : public ServiceDefaults<DomainAddressProgModeWrite, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressProgModeWrite"

    using ServiceDefaults::ServiceDefaults;

    bool run(const std::vector<unsigned char>& domainAddress, bool checkOnlyOneDeviceInProgMode, bool validateWriting,
        unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
