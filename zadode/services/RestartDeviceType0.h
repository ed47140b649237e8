#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

// Restarts a device (basic restart, A_Restart); only the local confirmation
// is awaited.
class RestartDeviceType0 : public ServiceDefaults<RestartDeviceType0, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "RestartDeviceType0"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;
};

} // namespace services
} // namespace zadode
