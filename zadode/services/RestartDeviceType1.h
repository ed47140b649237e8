#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

namespace zadode {
namespace services {

// Master reset of a device: one A_Restart with erase code and channel
// number, answered by A_Restart_Response. A non-zero error code is the
// device's answer, not a failure.
class RestartDeviceType1 : public ServiceDefaults<RestartDeviceType1, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "RestartDeviceType1"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned char eraseCode, unsigned char channelNumber);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a RestartDeviceType1.
class RestartDeviceType1_Out : public ServiceOutputs {
public:
    explicit RestartDeviceType1_Out(RestartDeviceType1& service)
        : ServiceOutputs(service)
    {
    }

    unsigned char getErrorCode() const;
    unsigned short getProcessTime() const;
};

} // namespace services
} // namespace zadode
