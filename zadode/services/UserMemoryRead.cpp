/*
 * Stores the arguments of a read as input properties, checks them and leaves the telegram exchange
 * to the helper shared with UserMemoryWrite.
 */
#include "zadode/services/UserMemoryRead.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/UserMemoryExchange.h"

namespace zadode {
namespace services {

const std::string UserMemoryRead::ServiceTypeLabel = "UserMemoryRead";

void UserMemoryRead::setDefaults(Service& service)
{
    detail::setUserMemoryDefaults(service);
    // One octet by default, so the count passes validation even if the caller never sets it.
    service.setProperty(keys::Number_In, static_cast<unsigned char>(1));
}

bool UserMemoryRead::run(unsigned short individualAddress, unsigned int address, unsigned char number)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::Address_In, address);
    setProperty(keys::Number_In, number);
    return Service::run();
}

void UserMemoryRead::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    detail::validateUserMemoryAddress(*this);
    const unsigned int number = getValue<unsigned char>(keys::Number_In);
    // A count of 0 is refused as well as one that is too large; the exception names the input at
    // fault.
    if (number == 0 || number > detail::MaxUserMemoryOctets)
        throw InvalidInputParameterException(keys::Number_In);
}

bool UserMemoryRead::runImpl()
{
    // False selects the read. The octets returned are not needed here.
    detail::exchangeUserMemory(*this, false);
    return true;
}

} // namespace services
} // namespace zadode
