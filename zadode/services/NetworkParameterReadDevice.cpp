#include "zadode/services/NetworkParameterReadDevice.h"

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

const std::string NetworkParameterReadDevice::ServiceTypeLabel = "NetworkParameterReadDevice";

namespace {

typedef RequestTelegram<knx::apci::NetworkParameter_Read, knx::NetworkParameter_Read_Formatter> ReadRequest;
typedef ResponseTelegram<knx::apci::NetworkParameter_Response, knx::NetworkParameter_Read_Formatter> Response;

} // namespace

NetworkParameterReadDevice::NetworkParameterReadDevice()
{
    setProperties();
}

NetworkParameterReadDevice::NetworkParameterReadDevice(std::shared_ptr<ServicePort> servicePort)
    : DeviceService(servicePort)
{
    setProperties();
}

NetworkParameterReadDevice::NetworkParameterReadDevice(const Service& other)
    : DeviceService(other)
{
    setProperties();
}

NetworkParameterReadDevice::~NetworkParameterReadDevice() {}

void NetworkParameterReadDevice::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    setProperty(keys::TestInfo_In, std::vector<unsigned char>());
    setProperty(keys::ObjectType_Out, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_Out, static_cast<unsigned char>(0));
    setProperty(keys::TestInfoAndResult_Out, std::vector<unsigned char>());
}

bool NetworkParameterReadDevice::run(unsigned short individualAddress, unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& testInfo)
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
    ReadRequest request;
    setTelegramInputs(request);
    knx::NetworkParameter_Read_Formatter& payload = request.getDataFormatter();
    payload.setObjectType(getValue<unsigned short>(keys::ObjectType_In));
    payload.setPropertyId(getValue<unsigned char>(keys::PropertyId_In));
    payload.setTestInfo(getReference<std::vector<unsigned char>>(keys::TestInfo_In));

    Response response;
    RequestResponse::run(*this, request, response);
    const knx::NetworkParameter_Read_Formatter& answer = response.getDataFormatter();
    detail::checkNetworkParameterAnswer(payload.getObjectType(), payload.getPropertyId(), answer);
    setProperty(keys::ObjectType_Out, answer.getObjectType());
    setProperty(keys::PropertyId_Out, answer.getPropertyId());
    setProperty(keys::TestInfoAndResult_Out, answer.getTestInfo());
    return true;
}

NetworkParameterReadDevice_Out::NetworkParameterReadDevice_Out(NetworkParameterReadDevice& service)
    : service_(service)
{
}

NetworkParameterReadDevice_Out::~NetworkParameterReadDevice_Out() {}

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
