/*
 * Runs a function property command or state read and stores the device's answer in the service's
 * outputs. Both kinds share the defaults, the input checks and the response type, and differ only
 * in the request telegram. The inputs must be validated before exchangeFunctionProperty, which
 * does not check them itself.
 */
#include "zadode/services/detail/FunctionPropertyExchange.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/FunctionPropertyFormatters.h"
#include "zadode/services/DeviceService.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {
namespace detail {

namespace {

typedef RequestTelegram<knx::apci::FunctionPropertyCommand, knx::FunctionProperty_Command_Formatter> CommandRequest;
typedef RequestTelegram<knx::apci::FunctionPropertyState_Read, knx::FunctionProperty_Command_Formatter>
    StateReadRequest;
typedef ResponseTelegram<knx::apci::FunctionPropertyState_Response, knx::FunctionProperty_StateResponse_Formatter>
    Response;

const std::size_t MaxDataSize = 12;

// The two request types have the same payload formatter, so one body fills either; the template
// argument decides only which APCI is sent.
template <class Request> void exchange(Service& service, Response& response)
{
    Request request;
    service.setTelegramInputs(request);
    knx::FunctionProperty_Command_Formatter& payload = request.getDataFormatter();
    payload.setObjectIndex(service.getValue<unsigned char>(keys::ObjectIndex_In));
    payload.setPropertyId(service.getValue<unsigned char>(keys::PropertyId_In));
    payload.setData(service.getReference<std::vector<unsigned char>>(keys::Data_In));
    RequestResponse::run(service, request, response);
}

} // namespace

void setFunctionPropertyDefaults(Service& service)
{
    // Property id 0 and empty data are placeholders that validation refuses, so a caller has to
    // set both. Object index 0 is accepted.
    service.setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
    service.setProperty(keys::ObjectIndex_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::ReturnCode_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

void setFunctionPropertyInputs(DeviceService& service, unsigned short individualAddress, unsigned char objectIndex,
    unsigned char propertyId, const std::vector<unsigned char>& data)
{
    service.setIndividualAddress(individualAddress);
    service.setProperty(keys::ObjectIndex_In, objectIndex);
    service.setProperty(keys::PropertyId_In, propertyId);
    service.setProperty(keys::Data_In, data);
}

void validateFunctionPropertyInputs(const Service& service)
{
    if (service.getValue<unsigned char>(keys::PropertyId_In) == 0)
        throw InvalidInputParameterException(keys::PropertyId_In);
    const std::size_t size = service.getReference<std::vector<unsigned char>>(keys::Data_In).size();
    // Between 1 and 12 octets pass; 0 or 13 are refused.
    if (size == 0 || size > MaxDataSize)
        throw InvalidInputParameterException(keys::Data_In);
}

void exchangeFunctionProperty(Service& service, bool command)
{
    Response response;
    if (command)
        exchange<CommandRequest>(service, response);
    else
        exchange<StateReadRequest>(service, response);

    const knx::FunctionProperty_StateResponse_Formatter& answer = response.getDataFormatter();
    // The outputs are stored before the answer is checked, so they already hold what the device
    // sent when one of the exceptions below is thrown.
    service.setProperty(keys::ObjectIndex_Out, answer.getObjectIndex());
    service.setProperty(keys::PropertyId_Out, answer.getPropertyId());
    service.setProperty(keys::ReturnCode_Out, answer.getReturnCode());
    service.setProperty(keys::Data_Out, answer.getData());
    // The index is compared first: an answer for another object is a device error even if it also
    // lacks a return code.
    if (answer.getObjectIndex() != service.getValue<unsigned char>(keys::ObjectIndex_In))
        throw DeviceErrorException("ObjectIndex mismatch");
    // An answer without a return code is how the device's refusal is recognised. A return code
    // that is present is not judged here, whatever its value; the caller finds it in the outputs.
    if (!answer.hasReturnCode())
        throw NegativeResponseException();
}

} // namespace detail
} // namespace services
} // namespace zadode
