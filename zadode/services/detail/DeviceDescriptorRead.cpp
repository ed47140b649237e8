#include "zadode/services/detail/DeviceDescriptorRead.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

#include <Poco/Exception.h>

namespace zadode {
namespace services {
namespace detail {

namespace {

// The descriptor type rides in the six data bits of the APCI octet; any
// payload is taken, the type decides how it is read.
typedef RequestTelegram<knx::apci::DeviceDescriptor_Read, knx::Formatter> Request;
typedef ResponseTelegram<knx::apci::DeviceDescriptor_Response, knx::Formatter> Response;

// The type a device answers when it does not support the requested one.
const unsigned char UnsupportedDescriptorType = 63;

} // namespace

void readDeviceDescriptor(
    Service& service, unsigned char type, knx::AbstractFormatter& descriptor, const std::string& invalidText)
{
    Request request;
    service.setTelegramInputs(request);
    request.setApciData(type);

    Response response;
    RequestResponse::run(service, request, response);
    if (response.getApciData() == UnsupportedDescriptorType)
        throw NegativeResponseException();
    if (response.getApciData() != type)
        throw DeviceErrorException(invalidText);
    try {
        descriptor.read(response.getData());
    } catch (const Poco::Exception&) {
        throw DeviceErrorException(invalidText);
    }
    if (!descriptor.isValid())
        throw DeviceErrorException(invalidText);
}

} // namespace detail
} // namespace services
} // namespace zadode
