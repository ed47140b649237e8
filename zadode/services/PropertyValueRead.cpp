#include "zadode/services/PropertyValueRead.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/PropertyValueExchange.h"

namespace zadode {
namespace services {

const std::string PropertyValueRead::ServiceTypeLabel = "PropertyValueRead";

void PropertyValueRead::setDefaults(Service& service)
{
    service.setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfElements_In, static_cast<unsigned char>(1));
    service.setProperty(keys::StartIndex_In, static_cast<unsigned short>(1));
    service.setProperty(keys::ObjectIndex_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfElements_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::StartIndex_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool PropertyValueRead::run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
    unsigned char numberOfElements, unsigned short startIndex)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::ObjectIndex_In, objectIndex);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::NumberOfElements_In, numberOfElements);
    setProperty(keys::StartIndex_In, startIndex);
    return Service::run();
}

void PropertyValueRead::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validatePropertyValueInputs(*this);
}

bool PropertyValueRead::runImpl()
{
    detail::exchangePropertyValue(*this, false);
    return true;
}

PropertyValueRead_Out::PropertyValueRead_Out(PropertyValueRead& service)
    : service_(service)
{
}

PropertyValueRead_Out::~PropertyValueRead_Out() { }

unsigned char PropertyValueRead_Out::getObjectIndex() const
{
    return service_.getValue<unsigned char>(keys::ObjectIndex_Out);
}

unsigned char PropertyValueRead_Out::getPropertyId() const
{
    return service_.getValue<unsigned char>(keys::PropertyId_Out);
}

unsigned char PropertyValueRead_Out::getNumberOfElements() const
{
    return service_.getValue<unsigned char>(keys::NumberOfElements_Out);
}

unsigned short PropertyValueRead_Out::getStartIndex() const
{
    return service_.getValue<unsigned short>(keys::StartIndex_Out);
}

const std::vector<unsigned char>& PropertyValueRead_Out::getData() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::Data_Out);
}

} // namespace services
} // namespace zadode
