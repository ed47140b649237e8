#pragma once

#include <string>

namespace zadode {
namespace knx {
class AbstractFormatter;
}
namespace services {

class Service;

namespace detail {

// One A_DeviceDescriptor_Read of a descriptor type, its answer read into
// `descriptor`. The error type 63 is a NegativeResponseException; another
// type, or octets the descriptor cannot be read from, a DeviceErrorException
// with `invalidText`.
void readDeviceDescriptor(
    Service& service, unsigned char type, knx::AbstractFormatter& descriptor, const std::string& invalidText);

} // namespace detail
} // namespace services
} // namespace zadode
