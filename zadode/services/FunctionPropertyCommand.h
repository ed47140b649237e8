#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Calls a function property of a device: one A_FunctionPropertyCommand,
// answered by A_FunctionPropertyState_Response. A non-zero return code is
// the device's answer, not a failure.
class FunctionPropertyCommand : public ServiceDefaults<FunctionPropertyCommand, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "FunctionPropertyCommand"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
        const std::vector<unsigned char>& data);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a FunctionPropertyCommand.
class FunctionPropertyCommand_Out : public detail::FunctionPropertyOutputs {
public:
    explicit FunctionPropertyCommand_Out(FunctionPropertyCommand& service)
        : FunctionPropertyOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
