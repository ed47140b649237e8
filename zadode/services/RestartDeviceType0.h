#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Restarts a device (basic restart, A_Restart); only the local confirmation
// is awaited.
class RestartDeviceType0 : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "RestartDeviceType0"

    RestartDeviceType0();
    explicit RestartDeviceType0(std::shared_ptr<ServicePort> servicePort);
    RestartDeviceType0(const Service& other);
    RestartDeviceType0(const RestartDeviceType0& other)
        : RestartDeviceType0(static_cast<const Service&>(other))
    {
    }
    virtual ~RestartDeviceType0();

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
