/*
 * Runs a property-value read or write for a service and compares the answer with what was asked.
 * Defaults and run arguments are stored as service properties, validation reads them, and the
 * exchange builds the telegram from them. After the run the same inputs serve as the reference for
 * the answer, so they must stay unchanged until it returns. Outputs are written only after the
 * last check, which means a failed exchange leaves the previous or default outputs in place.
 */
#include "zadode/services/detail/PropertyValueExchange.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/PropertyValueFormatters.h"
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

// The two limits are used differently: this one is inclusive, so 10 elements pass and 11 do not,
// while the start index limit is exclusive, so 4095 passes and 4096 does not.
const unsigned int MaxElements = 10;
const unsigned int StartIndexLimit = 4096;

typedef RequestTelegram<knx::apci::PropertyValue_Read, knx::PropertyValue_Read_Formatter> ReadRequest;
typedef RequestTelegram<knx::apci::PropertyValue_Write, knx::PropertyValue_Data_Formatter> WriteRequest;
typedef ResponseTelegram<knx::apci::PropertyValue_Response, knx::PropertyValue_Data_Formatter> Response;

// A template because the read and write payloads are different formatter types that offer the same
// four setters.
template <class Payload> void fillAddressing(const Service& service, Payload& payload)
{
    payload.setObjectIndex(service.getValue<unsigned char>(keys::ObjectIndex_In));
    payload.setPropertyId(service.getValue<unsigned char>(keys::PropertyId_In));
    payload.setNumberOfElements(service.getValue<unsigned char>(keys::NumberOfElements_In));
    payload.setStartIndex(service.getValue<unsigned short>(keys::StartIndex_In));
}

} // namespace

void setPropertyValueDefaults(Service& service)
{
    // The casts matter: a bare 0 or 1 is an int, while the readers ask for unsigned char or
    // unsigned short.
    service.setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfElements_In, static_cast<unsigned char>(1));
    service.setProperty(keys::StartIndex_In, static_cast<unsigned short>(1));
    service.setProperty(keys::ObjectIndex_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfElements_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::StartIndex_Out, static_cast<unsigned short>(0));
    // "input.Data" gets no default here, yet the write branch of `exchangePropertyValue` reads it,
    // so a writing service has to store it itself.
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

void setPropertyValueInputs(DeviceService& service, unsigned short individualAddress, unsigned char objectIndex,
    unsigned char propertyId, unsigned char numberOfElements, unsigned short startIndex)
{
    service.setIndividualAddress(individualAddress);
    service.setProperty(keys::ObjectIndex_In, objectIndex);
    service.setProperty(keys::PropertyId_In, propertyId);
    service.setProperty(keys::NumberOfElements_In, numberOfElements);
    service.setProperty(keys::StartIndex_In, startIndex);
}

void validatePropertyValueInputs(const Service& service)
{
    if (service.getValue<unsigned char>(keys::PropertyId_In) == 0)
        throw InvalidInputParameterException(keys::PropertyId_In);
    // Widened to unsigned int to compare with the limit in the same type; a stored 0 fails the
    // lower bound.
    const unsigned int elements = service.getValue<unsigned char>(keys::NumberOfElements_In);
    if (elements < 1 || elements > MaxElements)
        throw InvalidInputParameterException(keys::NumberOfElements_In);
    if (service.getValue<unsigned short>(keys::StartIndex_In) >= StartIndexLimit)
        throw InvalidInputParameterException(keys::StartIndex_In);
}

std::vector<unsigned char> exchangePropertyValue(Service& service, bool write)
{
    // Declared outside the branches because the checks below need it after the request is gone.
    Response response;
    if (write) {
        WriteRequest request;
        service.setTelegramInputs(request);
        fillAddressing(service, request.getDataFormatter());
        request.getDataFormatter().setData(service.getReference<std::vector<unsigned char>>(keys::Data_In));
        RequestResponse::run(service, request, response);
    } else {
        ReadRequest request;
        service.setTelegramInputs(request);
        fillAddressing(service, request.getDataFormatter());
        RequestResponse::run(service, request, response);
    }

    const knx::PropertyValue_Data_Formatter& answer = response.getDataFormatter();
    // The addressing is compared before the element count, so a zero-element answer for another
    // property is reported as "PropertyId mismatch" and not as a negative response.
    if (answer.getObjectIndex() != service.getValue<unsigned char>(keys::ObjectIndex_In))
        throw DeviceErrorException("ObjectIndex mismatch");
    if (answer.getPropertyId() != service.getValue<unsigned char>(keys::PropertyId_In))
        throw DeviceErrorException("PropertyId mismatch");
    if (answer.getStartIndex() != service.getValue<unsigned short>(keys::StartIndex_In))
        throw DeviceErrorException("StartIndex mismatch");
    // The count is tested only for zero, not against the requested number: a request for 4
    // elements answered with 2 succeeds, and the output count is then 2.
    if (answer.getNumberOfElements() == 0)
        throw NegativeResponseException();

    // Reached only when every check has passed, so the five outputs always describe one accepted
    // answer.
    service.setProperty(keys::ObjectIndex_Out, answer.getObjectIndex());
    service.setProperty(keys::PropertyId_Out, answer.getPropertyId());
    service.setProperty(keys::NumberOfElements_Out, answer.getNumberOfElements());
    service.setProperty(keys::StartIndex_Out, answer.getStartIndex());
    service.setProperty(keys::Data_Out, answer.getData());
    return answer.getData();
}

} // namespace detail
} // namespace services
} // namespace zadode
