#include "zadode/services/NetworkParameterWriteBroadcast.h"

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

const std::string NetworkParameterWriteBroadcast::ServiceTypeLabel = "NetworkParameterWriteBroadcast";

namespace {

typedef RequestTelegram<knx::apci::NetworkParameter_Write, knx::NetworkParameter_Read_Formatter> WriteRequest;

} // namespace

NetworkParameterWriteBroadcast::NetworkParameterWriteBroadcast()
{
    setProperties();
}

NetworkParameterWriteBroadcast::NetworkParameterWriteBroadcast(std::shared_ptr<ServicePort> servicePort)
    : BroadcastService(servicePort)
{
    setProperties();
}

NetworkParameterWriteBroadcast::NetworkParameterWriteBroadcast(const Service& other)
    : BroadcastService(other)
{
    setProperties();
}

NetworkParameterWriteBroadcast::~NetworkParameterWriteBroadcast() {}

void NetworkParameterWriteBroadcast::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    setProperty(keys::Value_In, std::vector<unsigned char>());
}

bool NetworkParameterWriteBroadcast::run(unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value)
{
    setProperty(keys::ObjectType_In, objectType);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::Value_In, value);
    return Service::run();
}

void NetworkParameterWriteBroadcast::validateInputsImpl()
{
    BroadcastService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::Value_In);
}

bool NetworkParameterWriteBroadcast::runImpl()
{
    WriteRequest request;
    setTelegramInputs(request);
    knx::NetworkParameter_Read_Formatter& payload = request.getDataFormatter();
    payload.setObjectType(getValue<unsigned short>(keys::ObjectType_In));
    payload.setPropertyId(getValue<unsigned char>(keys::PropertyId_In));
    payload.setTestInfo(getReference<std::vector<unsigned char>>(keys::Value_In));
    getServicePort().sendRequest(request, DefaultTimeout);
    return true;
}

bool NetworkParameterWriteBroadcast::run(unsigned short objectType, unsigned char propertyId, unsigned char value)
{
    return run(objectType, propertyId, std::vector<unsigned char>(1, value));
}

} // namespace services
} // namespace zadode
