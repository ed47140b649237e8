#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

// Switches the programming mode of a device: reads property 54 of the device
// object as ReadProgMode does, then always writes the byte back with bit 0
// replaced, as PropertyValueWrite does.
class SwitchProgMode : public ServiceDefaults<SwitchProgMode, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "SwitchProgMode"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, bool enable);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
