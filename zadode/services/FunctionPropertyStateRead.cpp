#include "zadode/services/FunctionPropertyStateRead.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/FunctionPropertyExchange.h"

namespace zadode {
namespace services {

const std::string FunctionPropertyStateRead::ServiceTypeLabel = "FunctionPropertyStateRead";

void FunctionPropertyStateRead::setDefaults(Service& service)
{
    service.setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
    service.setProperty(keys::ObjectIndex_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::ReturnCode_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool FunctionPropertyStateRead::run(unsigned short individualAddress, unsigned char objectIndex,
    unsigned char propertyId, const std::vector<unsigned char>& data)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::ObjectIndex_In, objectIndex);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void FunctionPropertyStateRead::validateInputsImpl()
{
    detail::validateFunctionPropertyInputs(*this);
}

bool FunctionPropertyStateRead::runImpl()
{
    detail::exchangeFunctionProperty(*this, false);
    return true;
}

FunctionPropertyStateRead_Out::FunctionPropertyStateRead_Out(FunctionPropertyStateRead& service)
    : service_(service)
{
}

FunctionPropertyStateRead_Out::~FunctionPropertyStateRead_Out() { }

unsigned char FunctionPropertyStateRead_Out::getObjectIndex() const
{
    return service_.getValue<unsigned char>(keys::ObjectIndex_Out);
}

unsigned char FunctionPropertyStateRead_Out::getPropertyId() const
{
    return service_.getValue<unsigned char>(keys::PropertyId_Out);
}

unsigned char FunctionPropertyStateRead_Out::getReturnCode() const
{
    return service_.getValue<unsigned char>(keys::ReturnCode_Out);
}

const std::vector<unsigned char>& FunctionPropertyStateRead_Out::getData() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::Data_Out);
}

} // namespace services
} // namespace zadode
