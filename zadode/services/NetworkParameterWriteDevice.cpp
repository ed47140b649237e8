/*
 * Writes a network parameter to one addressed device, using the same helpers as the broadcast
 * variant but with a device address set first. No answer is awaited, so success means that the
 * sending helper returned without throwing.
 */
#include "zadode/services/NetworkParameterWriteDevice.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

namespace zadode {
namespace services {

const std::string NetworkParameterWriteDevice::ServiceTypeLabel = "NetworkParameterWriteDevice";

void NetworkParameterWriteDevice::setDefaults(Service& service)
{
    detail::setNetworkParameterDefaults(service, keys::Value_In);
}

bool NetworkParameterWriteDevice::run(unsigned short individualAddress, unsigned short objectType,
    unsigned char propertyId, const std::vector<unsigned char>& value)
{
    setIndividualAddress(individualAddress);
    detail::setNetworkParameterInputs(*this, objectType, propertyId, keys::Value_In, value);
    return Service::run();
}

void NetworkParameterWriteDevice::validateInputsImpl()
{
    // The base checks run before those of the parameter, so an exception there hides later input
    // errors.
    DeviceService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::Value_In);
}

bool NetworkParameterWriteDevice::runImpl()
{
    detail::sendNetworkParameterWrite(*this, keys::Value_In);
    return true;
}

} // namespace services
} // namespace zadode
