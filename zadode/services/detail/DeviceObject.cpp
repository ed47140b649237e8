/*
 * Reads a device object property through a nested PropertyValueRead, addressed to the same device
 * as the calling service.
 */
#include "zadode/services/detail/DeviceObject.h"

#include "zadode/services/PropertyValueRead.h"
#include "zadode/services/ServicesException.h"

namespace zadode {
namespace services {
namespace detail {

std::vector<unsigned char> readDeviceObjectProperty(
    DeviceService& service, unsigned char propertyId, std::size_t size, const std::string& sizeText)
{
    PropertyValueRead read(service);
    read.run(service.getIndividualAddress(), DeviceObjectIndex, propertyId, 1, 1);
    const std::vector<unsigned char>& data = PropertyValueRead_Out(read).getData();
    // An empty answer fails here too, so callers can index the result up to size - 1.
    if (data.size() != size)
        throw DeviceErrorException(sizeText);
    return data;
}

} // namespace detail
} // namespace services
} // namespace zadode
