#include "zadode/services/UserMemoryRead.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/UserMemoryExchange.h"

namespace zadode {
namespace services {

const std::string UserMemoryRead::ServiceTypeLabel = "UserMemoryRead";

void UserMemoryRead::setDefaults(Service& service)
{
    service.setProperty(keys::Address_In, 0u);
    service.setProperty(keys::Number_In, static_cast<unsigned char>(1));
    service.setProperty(keys::Address_Out, 0u);
    service.setProperty(keys::Number_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool UserMemoryRead::run(unsigned short individualAddress, unsigned int address, unsigned char number)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::Address_In, address);
    setProperty(keys::Number_In, number);
    return Service::run();
}

void UserMemoryRead::validateInputsImpl()
{
    detail::validateUserMemoryAddress(*this);
    const unsigned int number = getValue<unsigned char>(keys::Number_In);
    if (number == 0 || number > detail::MaxUserMemoryOctets)
        throw InvalidInputParameterException(keys::Number_In);
}

bool UserMemoryRead::runImpl()
{
    detail::exchangeUserMemory(*this, false);
    return true;
}

UserMemoryRead_Out::UserMemoryRead_Out(UserMemoryRead& service)
    : service_(service)
{
}

UserMemoryRead_Out::~UserMemoryRead_Out() { }

unsigned int UserMemoryRead_Out::getAddress() const
{
    return service_.getValue<unsigned int>(keys::Address_Out);
}

unsigned char UserMemoryRead_Out::getNumber() const
{
    return service_.getValue<unsigned char>(keys::Number_Out);
}

const std::vector<unsigned char>& UserMemoryRead_Out::getData() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::Data_Out);
}

} // namespace services
} // namespace zadode
