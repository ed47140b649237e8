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

// The inputs with their defaults: object type and property id 0, no value.
void setNetworkParameterDefaults(Service& service, const std::string& valueKey);
// Stores the run arguments; a device service stores its address itself.
void setNetworkParameterInputs(Service& service, unsigned short objectType, unsigned char propertyId,
    const std::string& valueKey, const std::vector<unsigned char>& value);

// Sends one A_NetworkParameter_Write with the service's addressing; no answer
// is awaited.
void sendNetworkParameterWrite(Service& service, const std::string& valueKey);

struct NetworkParameterAnswer {
    unsigned short objectType = 0;
    unsigned char propertyId = 0;
    std::vector<unsigned char> result; // the octets after the property id
    std::vector<unsigned char> senderSerial; // from a system broadcast's RF information, else empty
};

// Sends one A_NetworkParameter_Read (or _Write) and takes the first
// A_NetworkParameter_Response. An answer with octets after the property id
// must name the requested object type and property id (DeviceErrorException
// "ObjectType mismatch", "PropertyId mismatch"). One without is negative:
// (0xFFFF, 0xFF) the object type is not supported (8199), (object type,
// 0xFF) the property is not (8200), anything else NegativeResponseException.
// With a non-empty `expectedSender` (6 octets) only an answer from that
// device counts: its RF serial number when the answer carries one, else the
// first six octets of its value (the echoed target of the maker's commands);
// answers of other devices are passed over.
NetworkParameterAnswer exchangeNetworkParameter(Service& service, bool write, const std::string& valueKey,
    const std::vector<unsigned char>& expectedSender = std::vector<unsigned char>());

// Writes "output.ObjectType", "output.PropertyId" and the answered octets as
// the byte output `resultKey`; a default answer writes the outputs' defaults.
void storeNetworkParameterAnswer(Service& service, const NetworkParameterAnswer& answer, const std::string& resultKey);

} // namespace detail
} // namespace services
} // namespace zadode
