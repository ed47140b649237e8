#pragma once

#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

// A service addressed to one device: individual destination
// "input.IndividualAddress" (default 0x1101), which must not be 0.
class DeviceService : public ServiceDefaults<DeviceService, Service> {
public:
    static const std::string ServiceTypeLabel; // "DeviceService"
    static const std::string IndividualAddress_In; // "input.IndividualAddress"
    static constexpr unsigned short DefaultIndividualAddress = 0x1101;

    using ServiceDefaults::ServiceDefaults;

    unsigned short getIndividualAddress() const;
    void setIndividualAddress(unsigned short address);

    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;

protected:
    virtual void validateInputsImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
