#pragma once

#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"
#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Reads the RF domain address of the device with a serial number: one
// A_DomainAddressSerialNumber_Read by system broadcast, then the first
// A_DomainAddressSerialNumber_Response of any sender.
class DomainAddressSerialNumberRead : public ServiceDefaults<DomainAddressSerialNumberRead, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressSerialNumberRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(const std::vector<unsigned char>& serialNumber);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a DomainAddressSerialNumberRead.
class DomainAddressSerialNumberRead_Out : public ServiceOutputs {
public:
    explicit DomainAddressSerialNumberRead_Out(DomainAddressSerialNumberRead& service)
        : ServiceOutputs(service)
    {
    }

    const std::vector<unsigned char>& getSerialNumber() const;
    const std::vector<unsigned char>& getDomainAddress() const;
    unsigned short getIndividualAddress() const;
};

} // namespace services
} // namespace zadode
