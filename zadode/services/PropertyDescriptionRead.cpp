/*
 * Reads a property description with one request and one answer, and accepts the answer only if it
 * repeats the object index, property id and property index that were asked for. run stores the
 * arguments as input properties, runImpl builds the request from them, waits in
 * RequestResponse::run and checks the answer, and the _Out getters read the output properties set
 * at the end.
 */
#include "zadode/services/PropertyDescriptionRead.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/PropertyValueFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string PropertyDescriptionRead::ServiceTypeLabel = "PropertyDescriptionRead";

namespace {

typedef RequestTelegram<knx::apci::PropertyDescription_Read, knx::PropertyDescription_Read_Formatter> Request;
// The response type does more than decode: RequestResponse::run passes over received frames that
// this template does not accept, so its APCI and formatter decide what counts as an answer.
typedef ResponseTelegram<knx::apci::PropertyDescription_Response, knx::PropertyDescription_Response_Formatter> Response;

} // namespace

void PropertyDescriptionRead::setDefaults(Service& service)
{
    service.setProperty(keys::ObjectIndex_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::PropertyIndex_In, static_cast<unsigned char>(0));
}

bool PropertyDescriptionRead::run(
    unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId, unsigned char propertyIndex)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::ObjectIndex_In, objectIndex);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::PropertyIndex_In, propertyIndex);
    return Service::run();
}

bool PropertyDescriptionRead::runImpl()
{
    Request request;
    setTelegramInputs(request);
    // A reference into the request, not a copy: the setters fill the telegram that is sent, and
    // the checks after the exchange compare the answer with these same values.
    knx::PropertyDescription_Read_Formatter& payload = request.getDataFormatter();
    payload.setObjectIndex(getValue<unsigned char>(keys::ObjectIndex_In));
    payload.setPropertyId(getValue<unsigned char>(keys::PropertyId_In));
    payload.setPropertyIndex(getValue<unsigned char>(keys::PropertyIndex_In));

    Response response;
    // Blocks until an accepted answer has been read into response. A timeout or a cancel leaves as
    // an exception, so the code below always has an answer to look at.
    RequestResponse::run(*this, request, response);
    const knx::PropertyDescription_Response_Formatter& answer = response.getDataFormatter();
    // A read by index (property id 0) is answered with the real id, so it fails
    // here; callers read by id.
    if (answer.getObjectIndex() != payload.getObjectIndex())
        throw DeviceErrorException("ObjectIndex mismatch");
    // For example, a request with id 0 and index 2 that is answered with id 56 and index 2 throws
    // here.
    if (answer.getPropertyId() != payload.getPropertyId())
        throw DeviceErrorException("PropertyId mismatch");
    // This holds for reads by id too: the caller has to pass the index that the device will
    // answer, since index 0 answered with 3 throws.
    if (answer.getPropertyIndex() != payload.getPropertyIndex())
        throw DeviceErrorException("PropertyIndex mismatch");
    // Tested after the three comparisons, so an answer about another property is reported as a
    // device error even when its element count is 0.
    if (answer.getMaxNumberOfElements() == 0)
        throw NegativeResponseException();

    // The outputs are set only after every check has passed, so a rejected answer does not get
    // into them.
    setProperty(keys::ObjectIndex_Out, answer.getObjectIndex());
    setProperty(keys::PropertyId_Out, answer.getPropertyId());
    setProperty(keys::PropertyIndex_Out, answer.getPropertyIndex());
    setProperty(keys::Type_Out, answer.getType());
    setProperty(keys::ReadLevel_Out, answer.getReadLevel());
    setProperty(keys::WriteLevel_Out, answer.getWriteLevel());
    setProperty(keys::WriteEnabled_Out, answer.getWriteEnabled());
    setProperty(keys::MaxNumberOfElements_Out, answer.getMaxNumberOfElements());
    return true;
}

unsigned char PropertyDescriptionRead_Out::getObjectIndex() const
{
    return value<unsigned char>(keys::ObjectIndex_Out);
}

unsigned char PropertyDescriptionRead_Out::getPropertyId() const
{
    return value<unsigned char>(keys::PropertyId_Out);
}

unsigned char PropertyDescriptionRead_Out::getPropertyIndex() const
{
    return value<unsigned char>(keys::PropertyIndex_Out);
}

unsigned char PropertyDescriptionRead_Out::getType() const
{
    return value<unsigned char>(keys::Type_Out);
}

unsigned char PropertyDescriptionRead_Out::getReadLevel() const
{
    return value<unsigned char>(keys::ReadLevel_Out);
}

unsigned char PropertyDescriptionRead_Out::getWriteLevel() const
{
    return value<unsigned char>(keys::WriteLevel_Out);
}

bool PropertyDescriptionRead_Out::getWriteEnabled() const
{
    return value<bool>(keys::WriteEnabled_Out);
}

// Not 0 after a successful run, because runImpl rejects an answer with no elements.
unsigned short PropertyDescriptionRead_Out::getMaxNumberOfElements() const
{
    return value<unsigned short>(keys::MaxNumberOfElements_Out);
}

} // namespace services
} // namespace zadode
