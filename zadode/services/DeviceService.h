#pragma once

#include "zadode/services/Service.h"

namespace zadode {
namespace services {

// A service addressed to one device: individual destination
// "input.IndividualAddress" (default 0x1101), which must not be 0.
class DeviceService : public Service {
public:
    static const std::string ServiceTypeLabel; // "DeviceService"
    static const std::string IndividualAddress_In; // "input.IndividualAddress"
    static constexpr unsigned short DefaultIndividualAddress = 0x1101;

    DeviceService();
    explicit DeviceService(std::shared_ptr<ServicePort> servicePort);
    DeviceService(const Service& other);
    DeviceService(const DeviceService& other)
        : DeviceService(static_cast<const Service&>(other))
    {
    }
    virtual ~DeviceService();

    unsigned short getIndividualAddress() const;
    void setIndividualAddress(unsigned short address);

    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;

protected:
    virtual void validateInputsImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
