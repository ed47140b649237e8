/*
 * Restarts a device with an erase code and a channel number, and waits for its answer, unlike
 * RestartDeviceType0. run stores the arguments as properties, validateInputsImpl rejects
 * combinations that may not be sent, and runImpl sends the request and stores the answered error
 * code and process time for RestartDeviceType1_Out.
 */
#include "zadode/services/RestartDeviceType1.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/RestartFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string RestartDeviceType1::ServiceTypeLabel = "RestartDeviceType1";

namespace {

typedef RequestTelegram<knx::apci::Restart_MasterReset, knx::Restart_MasterReset_Formatter> Request;
typedef ResponseTelegram<knx::apci::Restart_Response, knx::Restart_Response_Formatter> Response;

// Exclusive limit: erase code 6 is accepted, 7 is rejected.
const unsigned char EraseCodeLimit = 7;

} // namespace

void RestartDeviceType1::setDefaults(Service& service)
{
    // Erase code 1 goes with channel number 0, so the two defaults pass validateInputsImpl
    // together.
    service.setProperty(keys::EraseCode_In, static_cast<unsigned char>(1));
    service.setProperty(keys::ChannelNumber_In, static_cast<unsigned char>(0));
    service.setProperty(keys::ErrorCode_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::ProcessTime_Out, static_cast<unsigned short>(0));
}

bool RestartDeviceType1::run(unsigned short individualAddress, unsigned char eraseCode, unsigned char channelNumber)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::EraseCode_In, eraseCode);
    setProperty(keys::ChannelNumber_In, channelNumber);
    return Service::run();
}

void RestartDeviceType1::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    const unsigned char eraseCode = getValue<unsigned char>(keys::EraseCode_In);
    if (eraseCode >= EraseCodeLimit)
        throw InvalidInputParameterException(keys::EraseCode_In);
    // Only the erase codes that reset one channel's parts take a channel number.
    const bool takesChannel = !(eraseCode == 0 || eraseCode == 1 || eraseCode == 3 || eraseCode == 4);
    // After the limit check, codes 2, 5 and 6 are left as those that take a channel. Code 2 with
    // channel 4 passes and code 1 with channel 4 throws, while channel 0 passes with every
    // accepted code.
    if (!takesChannel && getValue<unsigned char>(keys::ChannelNumber_In) != 0)
        throw InvalidInputParameterException(keys::ChannelNumber_In);
}

bool RestartDeviceType1::runImpl()
{
    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setEraseCode(getValue<unsigned char>(keys::EraseCode_In));
    request.getDataFormatter().setChannelNumber(getValue<unsigned char>(keys::ChannelNumber_In));

    // An error code other than 0 is the device's answer, not a failure.
    Response response;
    // Returns only with an answer from the addressed device; a timeout or a cancel throws and
    // leaves both outputs unset by this run.
    RequestResponse::run(*this, request, response);
    setProperty(keys::ErrorCode_Out, response.getDataFormatter().getErrorCode());
    setProperty(keys::ProcessTime_Out, response.getDataFormatter().getProcessTime());
    return true;
}

// Callers need to look at this even after a successful run, since runImpl returns true whatever
// code the device answered.
unsigned char RestartDeviceType1_Out::getErrorCode() const
{
    return value<unsigned char>(keys::ErrorCode_Out);
}

unsigned short RestartDeviceType1_Out::getProcessTime() const
{
    return value<unsigned short>(keys::ProcessTime_Out);
}

} // namespace services
} // namespace zadode
