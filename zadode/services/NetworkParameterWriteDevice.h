#pragma once

#include "zadode/services/DeviceService.h"

#include <vector>

namespace zadode {
namespace services {

// Writes a network parameter of one device: one A_NetworkParameter_Write;
// no answer is awaited.
class NetworkParameterWriteDevice : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterWriteDevice"

    NetworkParameterWriteDevice();
    explicit NetworkParameterWriteDevice(std::shared_ptr<ServicePort> servicePort);
    NetworkParameterWriteDevice(const Service& other);
    NetworkParameterWriteDevice(const NetworkParameterWriteDevice& other)
        : NetworkParameterWriteDevice(static_cast<const Service&>(other))
    {
    }
    virtual ~NetworkParameterWriteDevice();

    bool run(unsigned short individualAddress, unsigned short objectType, unsigned char propertyId,
        const std::vector<unsigned char>& value);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
