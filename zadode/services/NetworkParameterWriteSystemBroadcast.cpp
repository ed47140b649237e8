#include "zadode/services/NetworkParameterWriteSystemBroadcast.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

namespace zadode {
namespace services {

const std::string NetworkParameterWriteSystemBroadcast::ServiceTypeLabel = "NetworkParameterWriteSystemBroadcast";

void NetworkParameterWriteSystemBroadcast::setDefaults(Service& service)
{
    service.setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::Value_In, std::vector<unsigned char>());
    service.setProperty(keys::ObjectType_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::Value_Out, std::vector<unsigned char>());
}

bool NetworkParameterWriteSystemBroadcast::run(
    unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value)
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
    // The standard leaves this write unanswered; the system's devices answer it.
    const detail::NetworkParameterAnswer answer = detail::exchangeNetworkParameter(*this, true, keys::Value_In);
    setProperty(keys::ObjectType_Out, answer.objectType);
    setProperty(keys::PropertyId_Out, answer.propertyId);
    setProperty(keys::Value_Out, answer.result);
    return true;
}

NetworkParameterWriteSystemBroadcast_Out::NetworkParameterWriteSystemBroadcast_Out(
    NetworkParameterWriteSystemBroadcast& service)
    : service_(service)
{
}

NetworkParameterWriteSystemBroadcast_Out::~NetworkParameterWriteSystemBroadcast_Out() { }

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
