#pragma once

#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

// A service to every device, whatever its domain, by system broadcast:
// group destination 0x0000 with the broadcast flag cleared.
class SystemBroadcastService : public ServiceDefaults<SystemBroadcastService, Service> {
public:
    static const std::string ServiceTypeLabel; // "SystemBroadcastService"

    using ServiceDefaults::ServiceDefaults;

    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;
};

} // namespace services
} // namespace zadode
