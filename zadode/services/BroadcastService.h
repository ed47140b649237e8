#pragma once

#include "zadode/services/Service.h"

namespace zadode {
namespace services {

// A service to every device of the domain by broadcast: group destination
// 0x0000 with the broadcast flag set.
class BroadcastService : public Service {
public:
    static const std::string ServiceTypeLabel; // "BroadcastService"

    BroadcastService();
    explicit BroadcastService(std::shared_ptr<ServicePort> servicePort);
    BroadcastService(const Service& other);
    BroadcastService(const BroadcastService& other)
        : BroadcastService(static_cast<const Service&>(other))
    {
    }
    virtual ~BroadcastService();

    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;
};

} // namespace services
} // namespace zadode
