#include "zadode/services/NetworkParameterWriteDevice.h"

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

const std::string NetworkParameterWriteDevice::ServiceTypeLabel = "NetworkParameterWriteDevice";

namespace {

typedef RequestTelegram<knx::apci::NetworkParameter_Write, knx::NetworkParameter_Read_Formatter> WriteRequest;

} // namespace

NetworkParameterWriteDevice::NetworkParameterWriteDevice()
{
    setProperties();
}

NetworkParameterWriteDevice::NetworkParameterWriteDevice(std::shared_ptr<ServicePort> servicePort)
    : DeviceService(servicePort)
{
    setProperties();
}

NetworkParameterWriteDevice::NetworkParameterWriteDevice(const Service& other)
    : DeviceService(other)
{
    setProperties();
}

NetworkParameterWriteDevice::~NetworkParameterWriteDevice() {}

void NetworkParameterWriteDevice::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    setProperty(keys::PropertyId_In, static_cast<unsigned char>(0));
    setProperty(keys::Value_In, std::vector<unsigned char>());
}

bool NetworkParameterWriteDevice::run(unsigned short individualAddress, unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::ObjectType_In, objectType);
    setProperty(keys::PropertyId_In, propertyId);
    setProperty(keys::Value_In, value);
    return Service::run();
}

void NetworkParameterWriteDevice::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::Value_In);
}

bool NetworkParameterWriteDevice::runImpl()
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

} // namespace services
} // namespace zadode
