#pragma once

#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Gives the device with a serial number a new RF domain address by system
// broadcast (A_DomainAddressSerialNumber_Write), optionally reading it back.
class DomainAddressSerialNumberWrite : public SystemBroadcastService {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressSerialNumberWrite"

    DomainAddressSerialNumberWrite();
    explicit DomainAddressSerialNumberWrite(std::shared_ptr<ServicePort> servicePort);
    DomainAddressSerialNumberWrite(const Service& other);
    DomainAddressSerialNumberWrite(const DomainAddressSerialNumberWrite& other)
        : DomainAddressSerialNumberWrite(static_cast<const Service&>(other))
    {
    }
    virtual ~DomainAddressSerialNumberWrite();

    bool run(const std::vector<unsigned char>& serialNumber, const std::vector<unsigned char>& domainAddress,
        bool validateWriting);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
