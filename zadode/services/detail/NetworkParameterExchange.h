#pragma once

#include <string>
#include <vector>

namespace zadode {
namespace services {

class Service;

namespace detail {

// What the network-parameter services share. Each takes the object type,
// property id and value from "input.ObjectType", "input.PropertyId" and the
// byte input named by `valueKey` ("input.Value" or "input.TestInfo").

// Refuses property id 0 ("input.PropertyId") and a value of no or more than
// 11 bytes (InvalidInputParameterException naming the input).
void validateNetworkParameterInputs(const Service& service, const std::string& valueKey);

// Sends one A_NetworkParameter_Write with the service's addressing; no answer
// is awaited.
void sendNetworkParameterWrite(Service& service, const std::string& valueKey);

struct NetworkParameterAnswer {
    unsigned short objectType;
    unsigned char propertyId;
    std::vector<unsigned char> result; // the octets after the property id
    std::vector<unsigned char> senderSerial; // from a system broadcast's RF information, else empty
};

// Sends one A_NetworkParameter_Read (or _Write) and takes the first
// A_NetworkParameter_Response. An answer with octets after the property id
// must name the requested object type and property id (DeviceErrorException
// "ObjectType mismatch", "PropertyId mismatch"). One without is negative:
// (0xFFFF, 0xFF) the object type is not supported (8199), (object type,
// 0xFF) the property is not (8200), anything else NegativeResponseException.
NetworkParameterAnswer exchangeNetworkParameter(Service& service, bool write, const std::string& valueKey);

} // namespace detail
} // namespace services
} // namespace zadode
