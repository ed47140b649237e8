/*
 * Sends a basic restart to one device and finishes once the request has been sent and confirmed.
 */
#include "zadode/services/RestartDeviceType0.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string RestartDeviceType0::ServiceTypeLabel = "RestartDeviceType0";

namespace {

typedef RequestTelegram<knx::apci::Restart, knx::Formatter> Request;

} // namespace

bool RestartDeviceType0::run(unsigned short individualAddress)
{
    setIndividualAddress(individualAddress);
    return Service::run();
}

bool RestartDeviceType0::runImpl()
{
    // The device restarts without answering; only the confirmation counts.
    Request request;
    setTelegramInputs(request);
    // Sent through the port directly, because RequestResponse::run would wait for an answer and
    // end in a ResponseTimeoutException.
    getServicePort().sendRequest(request, DefaultTimeout);
    return true;
}

} // namespace services
} // namespace zadode
