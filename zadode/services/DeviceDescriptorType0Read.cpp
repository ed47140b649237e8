#include "zadode/services/DeviceDescriptorType0Read.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/DeviceDescriptorFormatters.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

#include <Poco/Exception.h>

namespace zadode {
namespace services {

const std::string DeviceDescriptorType0Read::ServiceTypeLabel = "DeviceDescriptorType0Read";

namespace {

typedef RequestTelegram<knx::apci::DeviceDescriptor_Read, knx::Formatter> Request;
// Any payload: the descriptor type decides how it is read.
typedef ResponseTelegram<knx::apci::DeviceDescriptor_Response, knx::Formatter> Response;

const unsigned char DescriptorType = 0;
// The descriptor type of a device that does not support the requested one.
const unsigned char UnsupportedDescriptorType = 63;

} // namespace

DeviceDescriptorType0Read::DeviceDescriptorType0Read()
{
    setProperties();
}

DeviceDescriptorType0Read::DeviceDescriptorType0Read(std::shared_ptr<ServicePort> servicePort)
    : DeviceService(servicePort)
{
    setProperties();
}

DeviceDescriptorType0Read::DeviceDescriptorType0Read(const Service& other)
    : DeviceService(other)
{
    setProperties();
}

DeviceDescriptorType0Read::~DeviceDescriptorType0Read() {}

void DeviceDescriptorType0Read::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::MaskVersion_Out, static_cast<unsigned short>(0));
}

bool DeviceDescriptorType0Read::run(unsigned short individualAddress)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    return Service::run();
}

bool DeviceDescriptorType0Read::runImpl()
{
    Request request;
    setTelegramInputs(request);
    request.setApciData(DescriptorType);

    Response response;
    RequestResponse::run(*this, request, response);
    if (response.getApciData() == UnsupportedDescriptorType)
        throw NegativeResponseException();
    knx::DeviceDescriptorType0_Response_Formatter descriptor;
    try {
        if (response.getApciData() != DescriptorType)
            throw Poco::DataFormatException();
        descriptor.read(response.getData());
    } catch (const Poco::Exception&) {
        throw DeviceErrorException("Invalid A_DeviceDescriptorType0_Response telegram.");
    }
    if (!descriptor.isValid())
        throw DeviceErrorException("Invalid A_DeviceDescriptorType0_Response telegram.");
    setProperty(keys::MaskVersion_Out, descriptor.getMaskVersion());
    return true;
}

DeviceDescriptorType0Read_Out::DeviceDescriptorType0Read_Out(DeviceDescriptorType0Read& service)
    : service_(service)
{
}

DeviceDescriptorType0Read_Out::~DeviceDescriptorType0Read_Out() {}

unsigned short DeviceDescriptorType0Read_Out::getMaskVersion() const
{
    return service_.getValue<unsigned short>(keys::MaskVersion_Out);
}

} // namespace services
} // namespace zadode
