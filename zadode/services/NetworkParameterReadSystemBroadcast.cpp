/*
 * Reads a network parameter by system broadcast through the shared exchange helpers. For one
 * particular object type and property, runImpl also compares the start of the result with the
 * sender's serial number before it stores the answer. Other parameters are stored without that
 * comparison.
 */
#include "zadode/services/NetworkParameterReadSystemBroadcast.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

#include <algorithm>

namespace zadode {
namespace services {

const std::string NetworkParameterReadSystemBroadcast::ServiceTypeLabel = "NetworkParameterReadSystemBroadcast";

namespace {

// Object type and property whose answers must begin with the sender's serial number.
const unsigned short SerialNumberObjectType = 50001;
const unsigned char SerialNumberPropertyId = 67;

} // namespace

void NetworkParameterReadSystemBroadcast::setDefaults(Service& service)
{
    detail::setNetworkParameterDefaults(service, keys::TestInfo_In);
    detail::storeNetworkParameterAnswer(service, detail::NetworkParameterAnswer(), keys::TestInfoAndResult_Out);
}

bool NetworkParameterReadSystemBroadcast::run(
    unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& testInfo)
{
    detail::setNetworkParameterInputs(*this, objectType, propertyId, keys::TestInfo_In, testInfo);
    return Service::run();
}

void NetworkParameterReadSystemBroadcast::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::TestInfo_In);
}

bool NetworkParameterReadSystemBroadcast::runImpl()
{
    const detail::NetworkParameterAnswer answer = detail::exchangeNetworkParameter(*this, false, keys::TestInfo_In);
    if (getValue<unsigned short>(keys::ObjectType_In) == SerialNumberObjectType
        && getValue<unsigned char>(keys::PropertyId_In) == SerialNumberPropertyId) {
        // These answers start with the sender's serial number, which the RF
        // information of a system broadcast carries as well.
        const std::vector<unsigned char>& sender = answer.senderSerial;
        // The size test must come before std::equal, which reads as many bytes from the result as
        // the sender has. With a six-byte serial number, a four-byte result fails on size, and a
        // ten-byte result passes if its first six bytes match. An empty sender is refused
        // explicitly, since std::equal would report a match for it.
        if (sender.empty() || answer.result.size() < sender.size()
            || !std::equal(sender.begin(), sender.end(), answer.result.begin()))
            throw DeviceErrorException("SerialNumber mismatch");
    }
    // Storing comes after the check, so a mismatched answer never replaces the earlier outputs.
    detail::storeNetworkParameterAnswer(*this, answer, keys::TestInfoAndResult_Out);
    return true;
}

} // namespace services
} // namespace zadode
