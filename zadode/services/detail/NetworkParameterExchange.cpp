/*
 * Carries a network-parameter read or write from a service's stored inputs to a judged answer. The
 * inputs are stored and validated by separate calls; an exchange then copies them into a telegram,
 * runs it, checks the response and returns the answer by value. The service's properties are the
 * shared state: they are read once to build the request and again to judge the answer. Outputs are
 * written only by the separate storing call, so an exchange that throws leaves them as they were.
 */
#include "zadode/services/detail/NetworkParameterExchange.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

#include <algorithm>

namespace zadode {
namespace services {
namespace detail {

namespace {

typedef RequestTelegram<knx::apci::NetworkParameter_Read, knx::NetworkParameter_Read_Formatter> ReadRequest;
// The write carries the same three fields as the read, so one formatter serves both and `prepare`
// can fill either request.
typedef RequestTelegram<knx::apci::NetworkParameter_Write, knx::NetworkParameter_Read_Formatter> WriteRequest;
typedef ResponseTelegram<knx::apci::NetworkParameter_Response, knx::NetworkParameter_Read_Formatter> Response;

const std::size_t MaxValueSize = 11;
// Object type and property id of an answer that supports neither.
const unsigned short AnyObjectType = 0xFFFF;
const unsigned char AnyPropertyId = 0xFF;

// Addressing comes from the service, the payload from its inputs. The types asked for here match
// those `setNetworkParameterInputs` stores.
template <class Request> void prepare(Service& service, Request& request, const std::string& valueKey)
{
    service.setTelegramInputs(request);
    knx::NetworkParameter_Read_Formatter& payload = request.getDataFormatter();
    payload.setObjectType(service.getValue<unsigned short>(keys::ObjectType_In));
    payload.setPropertyId(service.getValue<unsigned char>(keys::PropertyId_In));
    payload.setTestInfo(service.getReference<std::vector<unsigned char>>(valueKey));
}

// Example for a request of (0, 51) answered without octets: (0xFFFF, 0xFF) is an unsupported
// object type, (0, 0xFF) an unsupported property, and (0, 51) falls through to the general
// negative response.
void check(unsigned short objectType, unsigned char propertyId, const knx::NetworkParameter_Read_Formatter& answer)
{
    if (!answer.getTestInfo().empty()) {
        if (answer.getObjectType() != objectType)
            throw DeviceErrorException("ObjectType mismatch");
        if (answer.getPropertyId() != propertyId)
            throw DeviceErrorException("PropertyId mismatch");
        return;
    }
    if (answer.getObjectType() == AnyObjectType && answer.getPropertyId() == AnyPropertyId)
        throw ObjectTypeNotSupportedException();
    if (answer.getObjectType() == objectType && answer.getPropertyId() == AnyPropertyId)
        throw PropertyIdNotSupportedException();
    throw NegativeResponseException();
}

// Whether an answer comes from the expected device (see exchangeNetworkParameter).
bool fromSender(const Response& answer, const std::vector<unsigned char>& expected)
{
    std::vector<unsigned char> sender;
    knx::cemi::extractRfAddress(answer, sender);
    // An RF address decides alone: when it differs from the expected one, the answer is refused
    // even if its value begins with the expected octets.
    if (!sender.empty())
        return sender == expected;
    const std::vector<unsigned char>& value = answer.getDataFormatter().getTestInfo();
    // The size test must come first, since std::equal reads as many octets from the value as
    // `expected` has. With six expected octets, a value of eight matches on its first six, while
    // one of five or none is refused.
    return value.size() >= expected.size() && std::equal(expected.begin(), expected.end(), value.begin());
}

} // namespace

void validateNetworkParameterInputs(const Service& service, const std::string& valueKey)
{
    if (service.getValue<unsigned char>(keys::PropertyId_In) == 0)
        throw InvalidInputParameterException(keys::PropertyId_In);
    const std::size_t size = service.getReference<std::vector<unsigned char>>(valueKey).size();
    if (size < 1 || size > MaxValueSize)
        throw InvalidInputParameterException(valueKey);
}

void setNetworkParameterDefaults(Service& service, const std::string& valueKey)
{
    // The zeros become unsigned short and unsigned char through the parameter types, so defaults
    // and run arguments are stored with the same types.
    setNetworkParameterInputs(service, 0, 0, valueKey, std::vector<unsigned char>());
}

void setNetworkParameterInputs(Service& service, unsigned short objectType, unsigned char propertyId,
    const std::string& valueKey, const std::vector<unsigned char>& value)
{
    service.setProperty(keys::ObjectType_In, objectType);
    service.setProperty(keys::PropertyId_In, propertyId);
    service.setProperty(valueKey, value);
}

void sendNetworkParameterWrite(Service& service, const std::string& valueKey)
{
    WriteRequest request;
    prepare(service, request, valueKey);
    // Goes straight to the port instead of through RequestResponse, which the exchanges with an
    // answer use. The inputs are sent as stored, so validation belongs before this call.
    service.getServicePort().sendRequest(request, Service::DefaultTimeout);
}

NetworkParameterAnswer exchangeNetworkParameter(
    Service& service, bool write, const std::string& valueKey, const std::vector<unsigned char>& expectedSender)
{
    Response response;
    RequestResponse::Acceptance accepts;
    if (!expectedSender.empty())
        accepts = [&response, &expectedSender](const knx::cemi::Frame&) { return fromSender(response, expectedSender); };
    if (write) {
        WriteRequest request;
        prepare(service, request, valueKey);
        RequestResponse::run(service, request, response, accepts);
    } else {
        ReadRequest request;
        prepare(service, request, valueKey);
        RequestResponse::run(service, request, response, accepts);
    }
    const knx::NetworkParameter_Read_Formatter& answer = response.getDataFormatter();
    // Reads the inputs again, so they must not change while the exchange runs. Nothing is copied
    // into the result until the answer has passed.
    check(service.getValue<unsigned short>(keys::ObjectType_In), service.getValue<unsigned char>(keys::PropertyId_In),
        answer);

    NetworkParameterAnswer result;
    result.objectType = answer.getObjectType();
    result.propertyId = answer.getPropertyId();
    result.result = answer.getTestInfo();
    knx::cemi::extractRfAddress(response, result.senderSerial);
    return result;
}

void storeNetworkParameterAnswer(Service& service, const NetworkParameterAnswer& answer, const std::string& resultKey)
{
    service.setProperty(keys::ObjectType_Out, answer.objectType);
    service.setProperty(keys::PropertyId_Out, answer.propertyId);
    service.setProperty(resultKey, answer.result);
}

} // namespace detail
} // namespace services
} // namespace zadode
