#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zadode {
namespace services {

class DeviceService;

namespace detail {

// The properties of the device object that the kit reads and writes.
const unsigned char DeviceObjectIndex = 0;
const unsigned char DownloadCounterPropertyId = 30;
const unsigned char ProgModePropertyId = 54;
// The programming-mode flag in the octet of the programming-mode property.
const unsigned char ProgModeBit = 0x01;

// Reads one element (start index 1) of a device object property with a
// PropertyValueRead built from `service` and requires `size` octets; other
// data are a DeviceErrorException with `sizeText`.
std::vector<unsigned char> readDeviceObjectProperty(
    DeviceService& service, unsigned char propertyId, std::size_t size, const std::string& sizeText);

} // namespace detail
} // namespace services
} // namespace zadode
