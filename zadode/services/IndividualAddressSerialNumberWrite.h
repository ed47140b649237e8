#pragma once

#include "zadode/services/BroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Gives the device with a serial number a new individual address by
// broadcast (A_IndividualAddressSerialNumber_Write), optionally reading it
// back.
class IndividualAddressSerialNumberWrite : public BroadcastService {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressSerialNumberWrite"

    IndividualAddressSerialNumberWrite();
    explicit IndividualAddressSerialNumberWrite(std::shared_ptr<ServicePort> servicePort);
    IndividualAddressSerialNumberWrite(const Service& other);
    IndividualAddressSerialNumberWrite(const IndividualAddressSerialNumberWrite& other)
        : IndividualAddressSerialNumberWrite(static_cast<const Service&>(other))
    {
    }
    virtual ~IndividualAddressSerialNumberWrite();

    bool run(const std::vector<unsigned char>& serialNumber, unsigned short newIndividualAddress, bool validateWriting);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
