#pragma once

#include "zadode/services/Service.h"

namespace zadode {
namespace services {

// A service to every device, whatever its domain, by system broadcast:
// group destination 0x0000 with the broadcast flag cleared.
class SystemBroadcastService : public Service {
public:
    static const std::string ServiceTypeLabel; // "SystemBroadcastService"

    SystemBroadcastService();
    explicit SystemBroadcastService(std::shared_ptr<ServicePort> servicePort);
    SystemBroadcastService(const Service& other);
    SystemBroadcastService(const SystemBroadcastService& other)
        : SystemBroadcastService(static_cast<const Service&>(other))
    {
    }
    virtual ~SystemBroadcastService();

    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;
};

} // namespace services
} // namespace zadode
