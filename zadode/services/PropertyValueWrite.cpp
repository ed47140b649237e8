/*
 * Writes property values and succeeds only if the device answers with the same data. It shares its
 * defaults, checks and exchange with PropertyValueRead, and adds the data property, a size check
 * and the comparison of the answer.
 */
#include "zadode/services/PropertyValueWrite.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/PropertyValueExchange.h"

namespace zadode {
namespace services {

const std::string PropertyValueWrite::ServiceTypeLabel = "PropertyValueWrite";

namespace {

const std::size_t MaxDataSize = 10;

} // namespace

void PropertyValueWrite::setDefaults(Service& service)
{
    detail::setPropertyValueDefaults(service);
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
}

bool PropertyValueWrite::run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
    unsigned char numberOfElements, unsigned short startIndex, const std::vector<unsigned char>& data)
{
    detail::setPropertyValueInputs(*this, individualAddress, objectIndex, propertyId, numberOfElements, startIndex);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void PropertyValueWrite::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validatePropertyValueInputs(*this);
    const std::size_t size = getReference<std::vector<unsigned char>>(keys::Data_In).size();
    // Sizes 1 to 10 pass; empty data and 11 octets throw.
    if (size < 1 || size > MaxDataSize)
        throw InvalidInputParameterException(keys::Data_In);
}

bool PropertyValueWrite::runImpl()
{
    // True selects the write; the returned octets are those the device answered.
    const std::vector<unsigned char> answered = detail::exchangePropertyValue(*this, true);
    // Compares length and content, so 01 02 answered with 01 alone is a mismatch.
    if (answered != getReference<std::vector<unsigned char>>(keys::Data_In))
        throw DeviceErrorException("Data mismatch");
    return true;
}

} // namespace services
} // namespace zadode
