#pragma once

#include "zadode/services/BroadcastService.h"

namespace zadode {
namespace services {

// Gives the device in programming mode a new individual address by
// broadcast (A_IndividualAddress_Write), optionally checking first that
// exactly one device is in programming mode and reading the address back.
class IndividualAddressProgModeWrite : public BroadcastService {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressProgModeWrite"

    IndividualAddressProgModeWrite();
    explicit IndividualAddressProgModeWrite(std::shared_ptr<ServicePort> servicePort);
    IndividualAddressProgModeWrite(const Service& other);
    IndividualAddressProgModeWrite(const IndividualAddressProgModeWrite& other)
        : IndividualAddressProgModeWrite(static_cast<const Service&>(other))
    {
    }
    virtual ~IndividualAddressProgModeWrite();

    bool run(unsigned short newIndividualAddress, bool checkOnlyOneDeviceInProgMode, bool validateWriting,
        unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
