#pragma once

#include "zadode/services/BroadcastService.h"
#include "zadode/services/ServiceDefaults.h"

#include <vector>

namespace zadode {
namespace services {

// Gives the device with a serial number a new individual address by
// broadcast (A_IndividualAddressSerialNumber_Write), optionally reading it
// back.
class IndividualAddressSerialNumberWrite : public ServiceDefaults<IndividualAddressSerialNumberWrite, BroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressSerialNumberWrite"

    using ServiceDefaults::ServiceDefaults;

    bool run(const std::vector<unsigned char>& serialNumber, unsigned short newIndividualAddress, bool validateWriting);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
