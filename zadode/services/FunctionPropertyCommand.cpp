/*
 * Sends a function property command to one device; the work is done by helpers shared with
 * FunctionPropertyStateRead.
 */
#include "zadode/services/FunctionPropertyCommand.h"

#include "zadode/services/detail/FunctionPropertyExchange.h"

namespace zadode {
namespace services {

const std::string FunctionPropertyCommand::ServiceTypeLabel = "FunctionPropertyCommand";

void FunctionPropertyCommand::setDefaults(Service& service)
{
    detail::setFunctionPropertyDefaults(service);
}

bool FunctionPropertyCommand::run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
    const std::vector<unsigned char>& data)
{
    detail::setFunctionPropertyInputs(*this, individualAddress, objectIndex, propertyId, data);
    return Service::run();
}

void FunctionPropertyCommand::validateInputsImpl()
{
    // The device address is checked before the function property inputs, so a bad address is
    // reported first.
    DeviceService::validateInputsImpl();
    detail::validateFunctionPropertyInputs(*this);
}

bool FunctionPropertyCommand::runImpl()
{
    // The flag true selects the command; FunctionPropertyStateRead passes false to the same
    // helper.
    detail::exchangeFunctionProperty(*this, true);
    return true;
}

} // namespace services
} // namespace zadode
