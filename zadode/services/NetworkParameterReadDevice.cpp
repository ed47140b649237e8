/*
 * Reads a network parameter from one addressed device. The work is done by shared helpers that
 * set, check, exchange and store the properties; this class adds the device address and names the
 * properties used for input and output.
 */
#include "zadode/services/NetworkParameterReadDevice.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

namespace zadode {
namespace services {

const std::string NetworkParameterReadDevice::ServiceTypeLabel = "NetworkParameterReadDevice";

void NetworkParameterReadDevice::setDefaults(Service& service)
{
    detail::setNetworkParameterDefaults(service, keys::TestInfo_In);
    // A default-constructed answer goes through the same helper as a real one, so both fill the
    // same outputs.
    detail::storeNetworkParameterAnswer(service, detail::NetworkParameterAnswer(), keys::TestInfoAndResult_Out);
}

bool NetworkParameterReadDevice::run(unsigned short individualAddress, unsigned short objectType,
    unsigned char propertyId, const std::vector<unsigned char>& testInfo)
{
    setIndividualAddress(individualAddress);
    detail::setNetworkParameterInputs(*this, objectType, propertyId, keys::TestInfo_In, testInfo);
    return Service::run();
}

void NetworkParameterReadDevice::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::TestInfo_In);
}

bool NetworkParameterReadDevice::runImpl()
{
    const detail::NetworkParameterAnswer answer = detail::exchangeNetworkParameter(*this, false, keys::TestInfo_In);
    // Reached only if the exchange did not throw, so a failed run leaves the earlier outputs
    // alone.
    detail::storeNetworkParameterAnswer(*this, answer, keys::TestInfoAndResult_Out);
    return true;
}

} // namespace services
} // namespace zadode
