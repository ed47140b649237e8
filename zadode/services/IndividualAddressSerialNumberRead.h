#pragma once

#include "zadode/services/BroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Reads the individual address of the device with a serial number: one
// A_IndividualAddressSerialNumber_Read by broadcast, then the first
// A_IndividualAddressSerialNumber_Response of any device.
class IndividualAddressSerialNumberRead : public BroadcastService {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressSerialNumberRead"

    IndividualAddressSerialNumberRead();
    explicit IndividualAddressSerialNumberRead(std::shared_ptr<ServicePort> servicePort);
    IndividualAddressSerialNumberRead(const Service& other);
    IndividualAddressSerialNumberRead(const IndividualAddressSerialNumberRead& other)
        : IndividualAddressSerialNumberRead(static_cast<const Service&>(other))
    {
    }
    virtual ~IndividualAddressSerialNumberRead();

    bool run(const std::vector<unsigned char>& serialNumber);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a IndividualAddressSerialNumberRead.
class IndividualAddressSerialNumberRead_Out {
public:
    explicit IndividualAddressSerialNumberRead_Out(IndividualAddressSerialNumberRead& service);
    ~IndividualAddressSerialNumberRead_Out();

    unsigned short getIndividualAddress() const;

private:
    IndividualAddressSerialNumberRead& service_;
};

} // namespace services
} // namespace zadode
