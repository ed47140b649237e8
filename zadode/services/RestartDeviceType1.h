#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Master reset of a device: one A_Restart with erase code and channel
// number, answered by A_Restart_Response. A non-zero error code is the
// device's answer, not a failure.
class RestartDeviceType1 : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "RestartDeviceType1"

    RestartDeviceType1();
    explicit RestartDeviceType1(std::shared_ptr<ServicePort> servicePort);
    RestartDeviceType1(const Service& other);
    RestartDeviceType1(const RestartDeviceType1& other)
        : RestartDeviceType1(static_cast<const Service&>(other))
    {
    }
    virtual ~RestartDeviceType1();

    bool run(unsigned short individualAddress, unsigned char eraseCode, unsigned char channelNumber);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a RestartDeviceType1.
class RestartDeviceType1_Out {
public:
    explicit RestartDeviceType1_Out(RestartDeviceType1& service);
    ~RestartDeviceType1_Out();

    unsigned char getErrorCode() const;
    unsigned short getProcessTime() const;

private:
    RestartDeviceType1& service_;
};

} // namespace services
} // namespace zadode
