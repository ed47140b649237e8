#include "zadode/services/FunctionPropertyCommand.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/FunctionPropertyExchange.h"

namespace zadode {
namespace services {

const std::string FunctionPropertyCommand::ServiceTypeLabel = "FunctionPropertyCommand";

void FunctionPropertyCommand::setDefaults(Service& service)
{
    service.setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
    service.setProperty(keys::ObjectIndex_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::ReturnCode_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool FunctionPropertyCommand::run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
    const std::vector<unsigned char>& data)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::ObjectIndex_In, objectIndex);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void FunctionPropertyCommand::validateInputsImpl()
{
    detail::validateFunctionPropertyInputs(*this);
}

bool FunctionPropertyCommand::runImpl()
{
    detail::exchangeFunctionProperty(*this, true);
    return true;
}

FunctionPropertyCommand_Out::FunctionPropertyCommand_Out(FunctionPropertyCommand& service)
    : service_(service)
{
}

FunctionPropertyCommand_Out::~FunctionPropertyCommand_Out() { }

unsigned char FunctionPropertyCommand_Out::getObjectIndex() const
{
    return service_.getValue<unsigned char>(keys::ObjectIndex_Out);
}

unsigned char FunctionPropertyCommand_Out::getPropertyId() const
{
    return service_.getValue<unsigned char>(keys::PropertyId_Out);
}

unsigned char FunctionPropertyCommand_Out::getReturnCode() const
{
    return service_.getValue<unsigned char>(keys::ReturnCode_Out);
}

const std::vector<unsigned char>& FunctionPropertyCommand_Out::getData() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::Data_Out);
}

} // namespace services
} // namespace zadode
