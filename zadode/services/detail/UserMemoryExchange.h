#pragma once

#include <vector>

namespace zadode {
namespace services {

class Service;

namespace detail {

// What UserMemoryRead and UserMemoryWrite share.

// Their common input and outputs with the defaults: address 0, nothing read.
void setUserMemoryDefaults(Service& service);

// Refuses an address above 0xFFFFF ("input.Address").
void validateUserMemoryAddress(const Service& service);
// The largest number of octets one telegram reads or writes.
const unsigned int MaxUserMemoryOctets = 11;

// One A_UserMemory_Read of "input.Number" octets, or A_UserMemory_Write of
// "input.Data", at "input.Address", answered by A_UserMemory_Response. An
// answer of no octets is a NegativeResponseException, another address or
// number a DeviceErrorException; the data length is not compared with the
// number. On success the outputs hold the answer; returns its data.
std::vector<unsigned char> exchangeUserMemory(Service& service, bool write);

} // namespace detail
} // namespace services
} // namespace zadode
