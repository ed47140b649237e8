#include "zadode/services/NetworkParameterWriteSystemBroadcast.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/NetworkParameterChecks.h"

namespace zadode {
namespace services {

const std::string NetworkParameterWriteSystemBroadcast::ServiceTypeLabel = "NetworkParameterWriteSystemBroadcast";

namespace {

typedef RequestTelegram<knx::apci::NetworkParameter_Write, knx::NetworkParameter_Read_Formatter> WriteRequest;
typedef ResponseTelegram<knx::apci::NetworkParameter_Response, knx::NetworkParameter_Read_Formatter> Response;

} // namespace

NetworkParameterWriteSystemBroadcast::NetworkParameterWriteSystemBroadcast()
{
    setProperties();
}

NetworkParameterWriteSystemBroadcast::NetworkParameterWriteSystemBroadcast(std::shared_ptr<ServicePort> servicePort)
    : SystemBroadcastService(servicePort)
{
    setProperties();
}

NetworkParameterWriteSystemBroadcast::NetworkParameterWriteSystemBroadcast(const Service& other)
    : SystemBroadcastService(other)
{
    setProperties();
}

NetworkParameterWriteSystemBroadcast::~NetworkParameterWriteSystemBroadcast() {}

void NetworkParameterWriteSystemBroadcast::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    setProperty(keys::Value_In, std::vector<unsigned char>());
    setProperty(keys::ObjectType_Out, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    setProperty(keys::Value_Out, std::vector<unsigned char>());
}

bool NetworkParameterWriteSystemBroadcast::run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value)
{
    setProperty(keys::ObjectType_In, objectType);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::Value_In, value);
    return Service::run();
}

void NetworkParameterWriteSystemBroadcast::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::Value_In);
}

bool NetworkParameterWriteSystemBroadcast::runImpl()
{
    WriteRequest request;
    setTelegramInputs(request);
    knx::NetworkParameter_Read_Formatter& payload = request.getDataFormatter();
    payload.setObjectType(getValue<unsigned short>(keys::ObjectType_In));
    payload.setPropertyId(getValue<unsigned char>(keys::PropertyId_In));
    payload.setTestInfo(getReference<std::vector<unsigned char>>(keys::Value_In));

    // The standard leaves this write unanswered; the system's devices answer it.
    Response response;
    RequestResponse::run(*this, request, response);
    const knx::NetworkParameter_Read_Formatter& answer = response.getDataFormatter();
    detail::checkNetworkParameterAnswer(payload.getObjectType(), payload.getPropertyId(), answer);
    setProperty(keys::ObjectType_Out, answer.getObjectType());
    setProperty(keys::PropertyId_Out, answer.getPropertyId());
    setProperty(keys::Value_Out, answer.getTestInfo());
    return true;
}

NetworkParameterWriteSystemBroadcast_Out::NetworkParameterWriteSystemBroadcast_Out(NetworkParameterWriteSystemBroadcast& service)
    : service_(service)
{
}

NetworkParameterWriteSystemBroadcast_Out::~NetworkParameterWriteSystemBroadcast_Out() {}

unsigned short NetworkParameterWriteSystemBroadcast_Out::getObjectType() const
{
    return service_.getValue<unsigned short>(keys::ObjectType_Out);
}

unsigned char NetworkParameterWriteSystemBroadcast_Out::getPropertyId() const
{
    return service_.getValue<unsigned char>(keys::PropertyId_Out);
}

const std::vector<unsigned char>& NetworkParameterWriteSystemBroadcast_Out::getValue() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::Value_Out);
}

} // namespace services
} // namespace zadode
