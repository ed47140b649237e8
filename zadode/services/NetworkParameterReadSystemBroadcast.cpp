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
    service.setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::TestInfo_In, std::vector<unsigned char>());
    service.setProperty(keys::ObjectType_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::TestInfoAndResult_Out, std::vector<unsigned char>());
}

bool NetworkParameterReadSystemBroadcast::run(
    unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& testInfo)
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
    const detail::NetworkParameterAnswer answer = detail::exchangeNetworkParameter(*this, false, keys::TestInfo_In);
    if (getValue<unsigned short>(keys::ObjectType_In) == SerialNumberObjectType
        && getValue<unsigned char>(keys::PropertyId_In) == SerialNumberPropertyId) {
        // These answers start with the sender's serial number, which the RF
        // information of a system broadcast carries as well.
        const std::vector<unsigned char>& sender = answer.senderSerial;
        if (sender.empty() || answer.result.size() < sender.size()
            || !std::equal(sender.begin(), sender.end(), answer.result.begin()))
            throw DeviceErrorException("SerialNumber mismatch");
    }
    setProperty(keys::ObjectType_Out, answer.objectType);
    setProperty(keys::PropertyId_Out, answer.propertyId);
    setProperty(keys::TestInfoAndResult_Out, answer.result);
    return true;
}

NetworkParameterReadSystemBroadcast_Out::NetworkParameterReadSystemBroadcast_Out(
    NetworkParameterReadSystemBroadcast& service)
    : service_(service)
{
}

NetworkParameterReadSystemBroadcast_Out::~NetworkParameterReadSystemBroadcast_Out() { }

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
