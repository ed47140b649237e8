/*
 * Sends a key for one access level to a device and keeps the level that the device answers with.
 * Both inputs are stored as properties by run, copied into the request by runImpl, and the answer
 * ends up in Level_Out for the _Out class.
 */
#include "zadode/services/KeyWrite.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/AuthorizeFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string KeyWrite::ServiceTypeLabel = "KeyWrite";

namespace {

typedef RequestTelegram<knx::apci::Key_Write, knx::Key_Write_Formatter> Request;
typedef ResponseTelegram<knx::apci::Key_Response, knx::Level_Formatter> Response;

} // namespace

void KeyWrite::setDefaults(Service& service)
{
    service.setProperty(keys::Level_In, static_cast<unsigned char>(0));
    service.setProperty(keys::Key_In, 0u);
    service.setSecretKey(keys::Key_In); // never shown by toString()
    service.setProperty(keys::Level_Out, static_cast<unsigned char>(0));
}

bool KeyWrite::run(unsigned short individualAddress, unsigned char level, unsigned int key)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::Level_In, level);
    setProperty(keys::Key_In, key);
    return Service::run();
}

bool KeyWrite::runImpl()
{
    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setLevel(getValue<unsigned char>(keys::Level_In));
    request.getDataFormatter().setKey(getValue<unsigned int>(keys::Key_In));

    Response response;
    RequestResponse::run(*this, request, response);
    // The answered level is stored as received and is not compared with Level_In. The method
    // returns true whatever the level is, so callers who care must read the output.
    setProperty(keys::Level_Out, response.getDataFormatter().getLevel());
    return true;
}

} // namespace services
} // namespace zadode
