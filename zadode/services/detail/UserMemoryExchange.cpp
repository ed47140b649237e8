/*
 * Reads or writes a block of user memory through one request and one response. The address and the
 * octet count sent are kept in locals and compared with the answer, and only a matching answer
 * reaches the service's outputs. The address check is a separate call that belongs before the
 * exchange.
 */
#include "zadode/services/detail/UserMemoryExchange.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/UserMemoryFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {
namespace detail {

namespace {

typedef RequestTelegram<knx::apci::UserMemory_Read, knx::UserMemory_Read_Formatter> ReadRequest;
typedef RequestTelegram<knx::apci::UserMemory_Write, knx::UserMemory_Data_Formatter> WriteRequest;
typedef ResponseTelegram<knx::apci::UserMemory_Response, knx::UserMemory_Data_Formatter> Response;

// User memory addresses have 20 bits.
const unsigned int MaxAddress = 0xFFFFF;

} // namespace

void setUserMemoryDefaults(Service& service)
{
    // The suffix makes this an unsigned int, the type the address is read back as. "input.Number"
    // and "input.Data" get no default here; the service that uses one stores it.
    service.setProperty(keys::Address_In, 0u);
    service.setProperty(keys::Address_Out, 0u);
    service.setProperty(keys::Number_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

void validateUserMemoryAddress(const Service& service)
{
    // The limit itself is allowed: 0xFFFFF passes, 0x100000 is refused.
    if (service.getValue<unsigned int>(keys::Address_In) > MaxAddress)
        throw InvalidInputParameterException(keys::Address_In);
}

std::vector<unsigned char> exchangeUserMemory(Service& service, bool write)
{
    const unsigned int address = service.getValue<unsigned int>(keys::Address_In);
    unsigned char number = 0;
    Response response;
    if (write) {
        const std::vector<unsigned char>& data = service.getReference<std::vector<unsigned char>>(keys::Data_In);
        // The count follows from the data, so a write has no number input. The cast keeps only the
        // low 8 bits: 11 octets give 11, but 256 would give 0, so the length must be limited
        // before this call.
        number = static_cast<unsigned char>(data.size());
        WriteRequest request;
        service.setTelegramInputs(request);
        request.getDataFormatter().setAddress(address);
        request.getDataFormatter().setNumber(number);
        request.getDataFormatter().setData(data);
        RequestResponse::run(service, request, response);
    } else {
        number = service.getValue<unsigned char>(keys::Number_In);
        ReadRequest request;
        service.setTelegramInputs(request);
        request.getDataFormatter().setAddress(address);
        request.getDataFormatter().setNumber(number);
        RequestResponse::run(service, request, response);
    }

    const knx::UserMemory_Data_Formatter& answer = response.getDataFormatter();
    // Tested first, so an answer without octets is a negative response whatever address it names;
    // after the number comparison it would appear as a mismatch.
    if (answer.getNumber() == 0)
        throw NegativeResponseException();
    if (answer.getAddress() != address)
        throw DeviceErrorException("Address mismatch");
    // For a write, `number` is the count of octets sent, so the device has to confirm exactly that
    // many.
    if (answer.getNumber() != number)
        throw DeviceErrorException("Number mismatch");
    service.setProperty(keys::Address_Out, answer.getAddress());
    service.setProperty(keys::Number_Out, answer.getNumber());
    service.setProperty(keys::Data_Out, answer.getData());
    return answer.getData();
}

} // namespace detail
} // namespace services
} // namespace zadode
