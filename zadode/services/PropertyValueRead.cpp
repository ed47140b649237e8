/*
 * Reads property values through the helpers that PropertyValueWrite uses too. run stores the
 * arguments as properties of the service, and validateInputsImpl and runImpl pass the service
 * itself to the helpers, which work on those properties.
 */
#include "zadode/services/PropertyValueRead.h"

#include "zadode/services/detail/PropertyValueExchange.h"

namespace zadode {
namespace services {

const std::string PropertyValueRead::ServiceTypeLabel = "PropertyValueRead";

void PropertyValueRead::setDefaults(Service& service)
{
    detail::setPropertyValueDefaults(service);
}

bool PropertyValueRead::run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
    unsigned char numberOfElements, unsigned short startIndex)
{
    detail::setPropertyValueInputs(*this, individualAddress, objectIndex, propertyId, numberOfElements, startIndex);
    return Service::run();
}

void PropertyValueRead::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validatePropertyValueInputs(*this);
}

bool PropertyValueRead::runImpl()
{
    // False selects the read; PropertyValueWrite passes true.
    detail::exchangePropertyValue(*this, false);
    return true;
}

} // namespace services
} // namespace zadode
