#include "zadode/services/FunctionPropertyCommand.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/FunctionPropertyFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string FunctionPropertyCommand::ServiceTypeLabel = "FunctionPropertyCommand";

namespace {

typedef RequestTelegram<knx::apci::FunctionPropertyCommand, knx::FunctionProperty_Command_Formatter> Request;
typedef ResponseTelegram<knx::apci::FunctionPropertyState_Response, knx::FunctionProperty_StateResponse_Formatter> Response;

const std::size_t MaxDataSize = 12;

} // namespace

FunctionPropertyCommand::FunctionPropertyCommand()
{
    setProperties();
}

FunctionPropertyCommand::FunctionPropertyCommand(std::shared_ptr<ServicePort> servicePort)
    : DeviceService(servicePort)
{
    setProperties();
}

FunctionPropertyCommand::FunctionPropertyCommand(const Service& other)
    : DeviceService(other)
{
    setProperties();
}

FunctionPropertyCommand::~FunctionPropertyCommand() {}

void FunctionPropertyCommand::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    setProperty(keys::Data_In, std::vector<unsigned char>());
    setProperty(keys::ObjectIndex_Out, static_cast<unsigned char>(0));
    setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    setProperty(keys::ReturnCode_Out, static_cast<unsigned char>(0));
    setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool FunctionPropertyCommand::run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId, const std::vector<unsigned char>& data)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::ObjectIndex_In, objectIndex);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void FunctionPropertyCommand::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    if (getValue<unsigned char>(keys::PropertyId_In) == 0)
        throw InvalidInputParameterException(keys::PropertyId_In);
    const std::size_t size = getReference<std::vector<unsigned char>>(keys::Data_In).size();
    if (size == 0 || size > MaxDataSize)
        throw InvalidInputParameterException(keys::Data_In);
}

bool FunctionPropertyCommand::runImpl()
{
    Request request;
    setTelegramInputs(request);
    knx::FunctionProperty_Command_Formatter& payload = request.getDataFormatter();
    payload.setObjectIndex(getValue<unsigned char>(keys::ObjectIndex_In));
    payload.setPropertyId(getValue<unsigned char>(keys::PropertyId_In));
    payload.setData(getReference<std::vector<unsigned char>>(keys::Data_In));

    Response response;
    RequestResponse::run(*this, request, response);
    const knx::FunctionProperty_StateResponse_Formatter& answer = response.getDataFormatter();
    setProperty(keys::ObjectIndex_Out, answer.getObjectIndex());
    setProperty(keys::PropertyId_Out, answer.getPropertyId());
    setProperty(keys::ReturnCode_Out, answer.getReturnCode());
    setProperty(keys::Data_Out, answer.getData());
    // The property id is not compared; a return code other than 0 is the
    // device's answer, not a failure.
    if (answer.getObjectIndex() != payload.getObjectIndex())
        throw DeviceErrorException("ObjectIndex mismatch");
    if (!answer.hasReturnCode())
        throw NegativeResponseException();
    return true;
}

FunctionPropertyCommand_Out::FunctionPropertyCommand_Out(FunctionPropertyCommand& service)
    : service_(service)
{
}

FunctionPropertyCommand_Out::~FunctionPropertyCommand_Out() {}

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
