#pragma once

#include "zadode/services/BroadcastService.h"
#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

// Gives the device in programming mode a new individual address by
// broadcast (A_IndividualAddress_Write), optionally checking first that
// exactly one device is in programming mode and reading the address back.
class IndividualAddressProgModeWrite : public ServiceDefaults<IndividualAddressProgModeWrite, BroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressProgModeWrite"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short newIndividualAddress, bool checkOnlyOneDeviceInProgMode, bool validateWriting,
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
