#include "zadode/services/NetworkParameterReadSystemBroadcast.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/NetworkParameterChecks.h"

namespace zadode {
namespace services {

const std::string NetworkParameterReadSystemBroadcast::ServiceTypeLabel = "NetworkParameterReadSystemBroadcast";

namespace {

typedef RequestTelegram<knx::apci::NetworkParameter_Read, knx::NetworkParameter_Read_Formatter> ReadRequest;
typedef ResponseTelegram<knx::apci::NetworkParameter_Response, knx::NetworkParameter_Read_Formatter> Response;

// Object type and property whose answers must begin with the sender's serial number.
const unsigned short SerialNumberObjectType = 50001;
const unsigned char SerialNumberPropertyId = 67;

} // namespace

NetworkParameterReadSystemBroadcast::NetworkParameterReadSystemBroadcast()
{
    setProperties();
}

NetworkParameterReadSystemBroadcast::NetworkParameterReadSystemBroadcast(std::shared_ptr<ServicePort> servicePort)
    : SystemBroadcastService(servicePort)
{
    setProperties();
}

NetworkParameterReadSystemBroadcast::NetworkParameterReadSystemBroadcast(const Service& other)
    : SystemBroadcastService(other)
{
    setProperties();
}

NetworkParameterReadSystemBroadcast::~NetworkParameterReadSystemBroadcast() {}

void NetworkParameterReadSystemBroadcast::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    setProperty(keys::TestInfo_In, std::vector<unsigned char>());
    setProperty(keys::ObjectType_Out, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    setProperty(keys::TestInfoAndResult_Out, std::vector<unsigned char>());
}

bool NetworkParameterReadSystemBroadcast::run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& testInfo)
{
    setProperty(keys::ObjectType_In, objectType);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::TestInfo_In, testInfo);
    return Service::run();
}

void NetworkParameterReadSystemBroadcast::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::TestInfo_In);
}

bool NetworkParameterReadSystemBroadcast::runImpl()
{
    ReadRequest request;
    setTelegramInputs(request);
    knx::NetworkParameter_Read_Formatter& payload = request.getDataFormatter();
    payload.setObjectType(getValue<unsigned short>(keys::ObjectType_In));
    payload.setPropertyId(getValue<unsigned char>(keys::PropertyId_In));
    payload.setTestInfo(getReference<std::vector<unsigned char>>(keys::TestInfo_In));

    Response response;
    RequestResponse::run(*this, request, response);
    const knx::NetworkParameter_Read_Formatter& answer = response.getDataFormatter();
    detail::checkNetworkParameterAnswer(payload.getObjectType(), payload.getPropertyId(), answer);
    if (payload.getObjectType() == SerialNumberObjectType && payload.getPropertyId() == SerialNumberPropertyId) {
        // These answers start with the sender's serial number, which the RF
        // information of a system broadcast carries as well.
        std::vector<unsigned char> sender;
        knx::cemi::extractRfAddress(response, sender);
        const std::vector<unsigned char>& result = answer.getTestInfo();
        if (sender.empty() || result.size() < sender.size() || !std::equal(sender.begin(), sender.end(), result.begin()))
            throw DeviceErrorException("SerialNumber mismatch");
    }
    setProperty(keys::ObjectType_Out, answer.getObjectType());
    setProperty(keys::PropertyId_Out, answer.getPropertyId());
    setProperty(keys::TestInfoAndResult_Out, answer.getTestInfo());
    return true;
}

NetworkParameterReadSystemBroadcast_Out::NetworkParameterReadSystemBroadcast_Out(NetworkParameterReadSystemBroadcast& service)
    : service_(service)
{
}

NetworkParameterReadSystemBroadcast_Out::~NetworkParameterReadSystemBroadcast_Out() {}

unsigned short NetworkParameterReadSystemBroadcast_Out::getObjectType() const
{
    return service_.getValue<unsigned short>(keys::ObjectType_Out);
}

unsigned char NetworkParameterReadSystemBroadcast_Out::getPropertyId() const
{
    return service_.getValue<unsigned char>(keys::PropertyId_Out);
}

const std::vector<unsigned char>& NetworkParameterReadSystemBroadcast_Out::getTestInfoAndResult() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::TestInfoAndResult_Out);
}

} // namespace services
} // namespace zadode
