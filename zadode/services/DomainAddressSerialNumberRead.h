#pragma once

#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Reads the RF domain address of the device with a serial number: one
// A_DomainAddressSerialNumber_Read by system broadcast, then the first
// A_DomainAddressSerialNumber_Response of any sender.
class DomainAddressSerialNumberRead : public SystemBroadcastService {
public:
    static const std::string ServiceTypeLabel; // "DomainAddressSerialNumberRead"

    DomainAddressSerialNumberRead();
    explicit DomainAddressSerialNumberRead(std::shared_ptr<ServicePort> servicePort);
    DomainAddressSerialNumberRead(const Service& other);
    DomainAddressSerialNumberRead(const DomainAddressSerialNumberRead& other)
        : DomainAddressSerialNumberRead(static_cast<const Service&>(other))
    {
    }
    virtual ~DomainAddressSerialNumberRead();

    bool run(const std::vector<unsigned char>& serialNumber);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a DomainAddressSerialNumberRead.
class DomainAddressSerialNumberRead_Out {
public:
    explicit DomainAddressSerialNumberRead_Out(DomainAddressSerialNumberRead& service);
    ~DomainAddressSerialNumberRead_Out();

    const std::vector<unsigned char>& getSerialNumber() const;
    const std::vector<unsigned char>& getDomainAddress() const;
    unsigned short getIndividualAddress() const;

private:
    DomainAddressSerialNumberRead& service_;
};

} // namespace services
} // namespace zadode
