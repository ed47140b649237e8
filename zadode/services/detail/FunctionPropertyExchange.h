#pragma once

#include <vector>

namespace zadode {
namespace services {

class DeviceService;
class Service;

namespace detail {

// What FunctionPropertyCommand and FunctionPropertyStateRead share.

// Their inputs and outputs with the defaults: object index and property id 0,
// no data.
void setFunctionPropertyDefaults(Service& service);
// Stores the run arguments as "input.IndividualAddress", "input.ObjectIndex",
// "input.PropertyId" and "input.Data".
void setFunctionPropertyInputs(DeviceService& service, unsigned short individualAddress, unsigned char objectIndex,
    unsigned char propertyId, const std::vector<unsigned char>& data);

// Refuses property id 0 ("input.PropertyId") and data of no or more than 12
// bytes ("input.Data"); the object index is free.
void validateFunctionPropertyInputs(const Service& service);

// One A_FunctionPropertyCommand (or _State_Read) with the service's inputs,
// answered by A_FunctionPropertyState_Response. The outputs take the answer;
// then another object index is a DeviceErrorException, an answer without
// return code a NegativeResponseException. The property id is not compared,
// and a return code other than 0 is the device's answer, not a failure.
void exchangeFunctionProperty(Service& service, bool command);

} // namespace detail
} // namespace services
} // namespace zadode
