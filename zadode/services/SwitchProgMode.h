#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Switches the programming mode of a device: reads property 54 of the device
// object as ReadProgMode does, then always writes the byte back with bit 0
// replaced, as PropertyValueWrite does.
class SwitchProgMode : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "SwitchProgMode"

    SwitchProgMode();
    explicit SwitchProgMode(std::shared_ptr<ServicePort> servicePort);
    SwitchProgMode(const Service& other);
    SwitchProgMode(const SwitchProgMode& other)
        : SwitchProgMode(static_cast<const Service&>(other))
    {
    }
    virtual ~SwitchProgMode();

    bool run(unsigned short individualAddress, bool enable);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
