#pragma once

#include <vector>

namespace zadode {
namespace knx {
class PropertyValue_Data_Formatter;
}
namespace services {

class DeviceService;
class Service;

namespace detail {

// What PropertyValueRead and PropertyValueWrite share.

// Their common inputs and outputs with the defaults: object index and
// property id 0, one element from start index 1.
void setPropertyValueDefaults(Service& service);
// Stores the run arguments as "input.IndividualAddress", "input.ObjectIndex",
// "input.PropertyId", "input.NumberOfElements" and "input.StartIndex".
void setPropertyValueInputs(DeviceService& service, unsigned short individualAddress, unsigned char objectIndex,
    unsigned char propertyId, unsigned char numberOfElements, unsigned short startIndex);

// Refuses, in this order, property id 0, a number of elements outside 1..10
// and a start index of 4096 or more (InvalidInputParameterException with the
// input's key).
void validatePropertyValueInputs(const Service& service);

// One A_PropertyValue_Read or _Write with the service's inputs (data empty for
// a read), its answer checked against the request: another object index,
// property id or start index is a DeviceErrorException naming the field, no
// elements a NegativeResponseException. On success the outputs hold the
// answer. Returns the answered data.
std::vector<unsigned char> exchangePropertyValue(Service& service, bool write);

} // namespace detail
} // namespace services
} // namespace zadode
