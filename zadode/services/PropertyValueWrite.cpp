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
    service.setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfElements_In, static_cast<unsigned char>(1));
    service.setProperty(keys::StartIndex_In, static_cast<unsigned short>(1));
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
    service.setProperty(keys::ObjectIndex_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfElements_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::StartIndex_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool PropertyValueWrite::run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
    unsigned char numberOfElements, unsigned short startIndex, const std::vector<unsigned char>& data)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::ObjectIndex_In, objectIndex);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::NumberOfElements_In, numberOfElements);
    setProperty(keys::StartIndex_In, startIndex);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void PropertyValueWrite::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validatePropertyValueInputs(*this);
    const std::size_t size = getReference<std::vector<unsigned char>>(keys::Data_In).size();
    if (size < 1 || size > MaxDataSize)
        throw InvalidInputParameterException(keys::Data_In);
}

bool PropertyValueWrite::runImpl()
{
    const std::vector<unsigned char> answered = detail::exchangePropertyValue(*this, true);
    if (answered != getReference<std::vector<unsigned char>>(keys::Data_In))
        throw DeviceErrorException("Data mismatch");
    return true;
}

PropertyValueWrite_Out::PropertyValueWrite_Out(PropertyValueWrite& service)
    : service_(service)
{
}

PropertyValueWrite_Out::~PropertyValueWrite_Out() { }

unsigned char PropertyValueWrite_Out::getObjectIndex() const
{
    return service_.getValue<unsigned char>(keys::ObjectIndex_Out);
}

unsigned char PropertyValueWrite_Out::getPropertyId() const
{
    return service_.getValue<unsigned char>(keys::PropertyId_Out);
}

unsigned char PropertyValueWrite_Out::getNumberOfElements() const
{
    return service_.getValue<unsigned char>(keys::NumberOfElements_Out);
}

unsigned short PropertyValueWrite_Out::getStartIndex() const
{
    return service_.getValue<unsigned short>(keys::StartIndex_Out);
}

const std::vector<unsigned char>& PropertyValueWrite_Out::getData() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::Data_Out);
}

} // namespace services
} // namespace zadode
