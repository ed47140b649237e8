#pragma once

#include "zadode/knx/SixByteArray.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zadode {
namespace services {
namespace detail {

// Steps that the services reading and writing individual and domain
// addresses share.

// Refuses a byte input `key` (serial number, RF domain address) that is not
// six octets long: InvalidInputParameterException naming it.
void validateSixByteInput(const Service& service, const std::string& key);

// Sends a Request whose payload begins with the serial number of
// "input.SerialNumber" and reads the first answer of any sender into
// `response`; an answer for another serial number is a DeviceErrorException
// "SerialNumber mismatch".
template <class Request, class Response> void exchangeBySerialNumber(Service& service, Response& response)
{
    const knx::SixByteArray serialNumber(service.getReference<std::vector<unsigned char>>(keys::SerialNumber_In));
    Request request;
    service.setTelegramInputs(request);
    request.getDataFormatter().setSerialNumber(serialNumber);
    RequestResponse::run(service, request, response);
    if (response.getDataFormatter().getSerialNumber() != serialNumber)
        throw DeviceErrorException("SerialNumber mismatch");
}

// Before a write in programming mode exactly one device must answer the
// collection: none is NoDeviceInProgModeException, more than one
// MoreDevicesInProgModeException. Answers are counted, not devices: one
// device answering twice fails too.
void requireOneDeviceInProgMode(std::size_t answers);

// Sends an address write with its confirmation, then gives the device the
// time to take over its new address.
void sendAddressWrite(Service& service, knx::cemi::Frame& request);

} // namespace detail
} // namespace services
} // namespace zadode
