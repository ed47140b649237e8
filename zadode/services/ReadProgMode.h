#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

namespace zadode {
namespace services {

// Reads whether a device is in programming mode: property 54 of the device
// object (one element from index 1), as PropertyValueRead does.
class ReadProgMode : public ServiceDefaults<ReadProgMode, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "ReadProgMode"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a ReadProgMode.
class ReadProgMode_Out : public ServiceOutputs {
public:
    explicit ReadProgMode_Out(ReadProgMode& service)
        : ServiceOutputs(service)
    {
    }

    bool isProgModeEnabled() const;
};

} // namespace services
} // namespace zadode
