#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"

#include <vector>

namespace zadode {
namespace services {

// Writes a network parameter of one device: one A_NetworkParameter_Write;
// no answer is awaited.
class NetworkParameterWriteDevice : public ServiceDefaults<NetworkParameterWriteDevice, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "NetworkParameterWriteDevice"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned short objectType, unsigned char propertyId,
        const std::vector<unsigned char>& value);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
