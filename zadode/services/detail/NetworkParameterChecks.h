#pragma once

#include <string>
#include <vector>

namespace zadode {
namespace knx {
class NetworkParameter_Read_Formatter;
}
namespace services {

class Service;

namespace detail {

// What the network-parameter services share.

// Refuses property id 0 ("input.PropertyId") and a value of no or more than
// 11 bytes under `valueKey` (InvalidInputParameterException with the key).
void validateNetworkParameterInputs(const Service& service, const std::string& valueKey);

// Judges an A_NetworkParameter_Response to a request for (objectType,
// propertyId). With bytes after the property id the object type and property
// id must be the requested ones (DeviceErrorException "ObjectType mismatch",
// "PropertyId mismatch"). Without, the answer is negative: (0xFFFF, 0xFF) the
// object type is not supported (8199), (objectType, 0xFF) the property is not
// (8200), anything else NegativeResponseException (8206).
void checkNetworkParameterAnswer(unsigned short objectType, unsigned char propertyId,
                                 const knx::NetworkParameter_Read_Formatter& answer);

} // namespace detail
} // namespace services
} // namespace zadode
