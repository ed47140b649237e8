#include "zadode/services/RestartDeviceType0.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string RestartDeviceType0::ServiceTypeLabel = "RestartDeviceType0";

namespace {

typedef RequestTelegram<knx::apci::Restart, knx::Formatter> Request;

} // namespace

RestartDeviceType0::RestartDeviceType0()
{
    setProperties();
}

RestartDeviceType0::RestartDeviceType0(std::shared_ptr<ServicePort> servicePort)
    : DeviceService(servicePort)
{
    setProperties();
}

RestartDeviceType0::RestartDeviceType0(const Service& other)
    : DeviceService(other)
{
    setProperties();
}

RestartDeviceType0::~RestartDeviceType0() { }

void RestartDeviceType0::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
}

bool RestartDeviceType0::run(unsigned short individualAddress)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    return Service::run();
}

bool RestartDeviceType0::runImpl()
{
    // The device restarts without answering; only the confirmation counts.
    Request request;
    setTelegramInputs(request);
    getServicePort().sendRequest(request, DefaultTimeout);
    return true;
}

} // namespace services
} // namespace zadode
