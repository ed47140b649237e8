#pragma once

#include "zadode/services/BroadcastService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Reads the individual address of the device with a serial number: one
// A_IndividualAddressSerialNumber_Read by broadcast, then the first
// A_IndividualAddressSerialNumber_Response of any device.
class IndividualAddressSerialNumberRead : public ServiceDefaults<IndividualAddressSerialNumberRead, BroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressSerialNumberRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(const std::vector<unsigned char>& serialNumber);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a IndividualAddressSerialNumberRead.
class IndividualAddressSerialNumberRead_Out : public ServiceOutputs {
public:
    explicit IndividualAddressSerialNumberRead_Out(IndividualAddressSerialNumberRead& service)
        : ServiceOutputs(service)
    {
    }

    unsigned short getIndividualAddress() const;
};

} // namespace services
} // namespace zadode
