#include "zadode/services/NetworkParameterReadDevice.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

namespace zadode {
namespace services {

const std::string NetworkParameterReadDevice::ServiceTypeLabel = "NetworkParameterReadDevice";

void NetworkParameterReadDevice::setDefaults(Service& service)
{
    service.setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    service.setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    service.setProperty(keys::TestInfo_In, std::vector<unsigned char>());
    service.setProperty(keys::ObjectType_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::TestInfoAndResult_Out, std::vector<unsigned char>());
}

bool NetworkParameterReadDevice::run(unsigned short individualAddress, unsigned short objectType,
    unsigned char propertyId, const std::vector<unsigned char>& testInfo)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::ObjectType_In, objectType);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::TestInfo_In, testInfo);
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
    setProperty(keys::ObjectType_Out, answer.objectType);
    setProperty(keys::PropertyId_Out, answer.propertyId);
    setProperty(keys::TestInfoAndResult_Out, answer.result);
    return true;
}

NetworkParameterReadDevice_Out::NetworkParameterReadDevice_Out(NetworkParameterReadDevice& service)
    : service_(service)
{
}

NetworkParameterReadDevice_Out::~NetworkParameterReadDevice_Out() { }

unsigned short NetworkParameterReadDevice_Out::getObjectType() const
{
    return service_.getValue<unsigned short>(keys::ObjectType_Out);
}

unsigned char NetworkParameterReadDevice_Out::getPropertyId() const
{
    return service_.getValue<unsigned char>(keys::PropertyId_Out);
}

const std::vector<unsigned char>& NetworkParameterReadDevice_Out::getTestInfoAndResult() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::TestInfoAndResult_Out);
}

} // namespace services
} // namespace zadode
