#pragma once

#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Gives the device with a serial number a new RF domain address by system
// broadcast (A_DomainAddressSerialNumber_Write), optionally reading it back.
class DomainAddressSerialNumberWrite : public ServiceDefaults<DomainAddressSerialNumberWrite, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressSerialNumberWrite"

    using ServiceDefaults::ServiceDefaults;

    bool run(const std::vector<unsigned char>& serialNumber, const std::vector<unsigned char>& domainAddress,
        bool validateWriting);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
