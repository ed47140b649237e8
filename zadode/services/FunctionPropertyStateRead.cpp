/*
 * Queries the state of a function property on one device, using the same defaults, input and
 * exchange helpers as FunctionPropertyCommand.
 */
#include "zadode/services/FunctionPropertyStateRead.h"

#include "zadode/services/detail/FunctionPropertyExchange.h"

namespace zadode {
namespace services {

const std::string FunctionPropertyStateRead::ServiceTypeLabel = "FunctionPropertyStateRead";

void FunctionPropertyStateRead::setDefaults(Service& service)
{
    detail::setFunctionPropertyDefaults(service);
}

bool FunctionPropertyStateRead::run(unsigned short individualAddress, unsigned char objectIndex,
    unsigned char propertyId, const std::vector<unsigned char>& data)
{
    detail::setFunctionPropertyInputs(*this, individualAddress, objectIndex, propertyId, data);
    return Service::run();
}

void FunctionPropertyStateRead::validateInputsImpl()
{
    // Overriding replaces the base check, so it must be called here to keep address 0 rejected.
    DeviceService::validateInputsImpl();
    detail::validateFunctionPropertyInputs(*this);
}

bool FunctionPropertyStateRead::runImpl()
{
    // The flag false selects the state read; passing true would send the command instead.
    detail::exchangeFunctionProperty(*this, false);
    return true;
}

} // namespace services
} // namespace zadode
