/*
 * Sends a key to one device and stores the access level it grants. Input and result travel through
 * the service's properties: run() stores address and key, runImpl() builds the telegram from them
 * and puts the level back.
 */
#include "zadode/services/AuthorizeRequest.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/AuthorizeFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string AuthorizeRequest::ServiceTypeLabel = "AuthorizeRequest";

namespace {

typedef RequestTelegram<knx::apci::Authorize_Request, knx::Authorize_Request_Formatter> Request;
typedef ResponseTelegram<knx::apci::Authorize_Response, knx::Level_Formatter> Response;

} // namespace

void AuthorizeRequest::setDefaults(Service& service)
{
    service.setProperty(keys::Key_In, 0u);
    service.setSecretKey(keys::Key_In); // never shown by toString()
    service.setProperty(keys::Level_Out, static_cast<unsigned char>(0));
}

bool AuthorizeRequest::run(unsigned short individualAddress, unsigned int key)
{
    // Both inputs must be stored before Service::run(), because runImpl() takes no arguments and
    // reads the key from its property.
    setIndividualAddress(individualAddress);
    setProperty(keys::Key_In, key);
    return Service::run();
}

bool AuthorizeRequest::runImpl()
{
    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setKey(getValue<unsigned int>(keys::Key_In));

    Response response;
    RequestResponse::run(*this, request, response);
    // Reached only when the exchange returns normally; if it throws, the level property is not
    // updated here.
    setProperty(keys::Level_Out, response.getDataFormatter().getLevel());
    return true;
}

} // namespace services
} // namespace zadode
