/*
 * Broadcasts a network parameter write through the shared helpers, with the value kept in
 * Value_In. As there is no answer to store, the class has no outputs, and a true result says
 * nothing about whether a device accepted the value.
 */
#include "zadode/services/NetworkParameterWriteBroadcast.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

namespace zadode {
namespace services {

const std::string NetworkParameterWriteBroadcast::ServiceTypeLabel = "NetworkParameterWriteBroadcast";

void NetworkParameterWriteBroadcast::setDefaults(Service& service)
{
    detail::setNetworkParameterDefaults(service, keys::Value_In);
}

bool NetworkParameterWriteBroadcast::run(
    unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value)
{
    detail::setNetworkParameterInputs(*this, objectType, propertyId, keys::Value_In, value);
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
    // The parentheses matter: value 5 gives the one-byte vector {5}, whereas braces would give the
    // two bytes {1, 5}.
    return run(objectType, propertyId, std::vector<unsigned char>(1, value));
}

} // namespace services
} // namespace zadode
