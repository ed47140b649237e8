#include "zadode/services/NetworkParameterWriteBroadcast.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

namespace zadode {
namespace services {

const std::string NetworkParameterWriteBroadcast::ServiceTypeLabel = "NetworkParameterWriteBroadcast";

void NetworkParameterWriteBroadcast::setDefaults(Service& service)
{
    service.setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::Value_In, std::vector<unsigned char>());
}

bool NetworkParameterWriteBroadcast::run(
    unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value)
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
    detail::sendNetworkParameterWrite(*this, keys::Value_In);
    return true;
}

bool NetworkParameterWriteBroadcast::run(unsigned short objectType, unsigned char propertyId, unsigned char value)
{
    return run(objectType, propertyId, std::vector<unsigned char>(1, value));
}

} // namespace services
} // namespace zadode
