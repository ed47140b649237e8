#include "zadode/services/detail/AddressServices.h"

#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"

namespace zadode {
namespace services {
namespace detail {

namespace {

// Time the device is given to take over its new address.
const long PauseAfterWrite = 50;

} // namespace

void validateSixByteInput(const Service& service, const std::string& key)
{
    if (service.getReference<std::vector<unsigned char>>(key).size() != knx::SixByteArray::Size)
        throw InvalidInputParameterException(key);
}

void requireOneDeviceInProgMode(std::size_t answers)
{
    if (answers == 0)
        throw NoDeviceInProgModeException();
    if (answers > 1)
        throw MoreDevicesInProgModeException();
}

void sendAddressWrite(Service& service, knx::cemi::Frame& request)
{
    ServicePort& servicePort = service.getServicePort();
    servicePort.sendRequest(request, Service::DefaultTimeout);
    try {
        servicePort.sleep(PauseAfterWrite);
    } catch (const OperationCancelledException&) {
        // A close (the owner is torn down) only ends the pause: the write
        // was sent and confirmed. A cancel still fails the service.
        if (servicePort.isCancelled() || !servicePort.isClosed())
            throw;
    }
}

} // namespace detail
} // namespace services
} // namespace zadode
