/*
 * Stores the arguments of a write as input properties, checks them, sends the data through the
 * helper shared with UserMemoryRead and compares the octets that come back.
 */
#include "zadode/services/UserMemoryWrite.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/UserMemoryExchange.h"

namespace zadode {
namespace services {

const std::string UserMemoryWrite::ServiceTypeLabel = "UserMemoryWrite";

void UserMemoryWrite::setDefaults(Service& service)
{
    detail::setUserMemoryDefaults(service);
    // The empty default does not pass validation, so data must be set before a run.
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
}

bool UserMemoryWrite::run(
    unsigned short individualAddress, unsigned int address, const std::vector<unsigned char>& data)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::Address_In, address);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void UserMemoryWrite::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validateUserMemoryAddress(*this);
    const std::size_t size = getReference<std::vector<unsigned char>>(keys::Data_In).size();
    if (size == 0 || size > detail::MaxUserMemoryOctets)
        throw InvalidInputParameterException(keys::Data_In);
}

bool UserMemoryWrite::runImpl()
{
    // True selects the write. The comparison covers length and content, and it comes after the
    // exchange: a mismatch does not mean that the device's memory is unchanged.
    if (detail::exchangeUserMemory(*this, true) != getReference<std::vector<unsigned char>>(keys::Data_In))
        throw DeviceErrorException("Data mismatch");
    return true;
}

} // namespace services
} // namespace zadode
