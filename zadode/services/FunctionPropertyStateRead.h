#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Reads the state of a function property of a device: one
// A_FunctionPropertyState_Read, answered like FunctionPropertyCommand.
class FunctionPropertyStateRead : public ServiceDefaults<FunctionPropertyStateRead, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "FunctionPropertyStateRead"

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

// Results of the last successful run of a FunctionPropertyStateRead.
class FunctionPropertyStateRead_Out : public detail::FunctionPropertyOutputs {
public:
    explicit FunctionPropertyStateRead_Out(FunctionPropertyStateRead& service)
        : FunctionPropertyOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
