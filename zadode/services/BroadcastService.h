#pragma once

#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

// A service to every device of the domain by broadcast: group destination
// 0x0000 with the broadcast flag set.
class BroadcastService : public ServiceDefaults<BroadcastService, Service> {
public:
    static const std::string ServiceTypeLabel; // "BroadcastService"

    using ServiceDefaults::ServiceDefaults;

    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;
};

} // namespace services
} // namespace zadode
