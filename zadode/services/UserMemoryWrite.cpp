#include "zadode/services/UserMemoryWrite.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/UserMemoryExchange.h"

namespace zadode {
namespace services {

const std::string UserMemoryWrite::ServiceTypeLabel = "UserMemoryWrite";

void UserMemoryWrite::setDefaults(Service& service)
{
    service.setProperty(keys::Address_In, 0u);
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
    service.setProperty(keys::Address_Out, 0u);
    service.setProperty(keys::Number_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool UserMemoryWrite::run(
    unsigned short individualAddress, unsigned int address, const std::vector<unsigned char>& data)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::Address_In, address);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void UserMemoryWrite::validateInputsImpl()
{
    detail::validateUserMemoryAddress(*this);
    const std::size_t size = getReference<std::vector<unsigned char>>(keys::Data_In).size();
    if (size == 0 || size > detail::MaxUserMemoryOctets)
        throw InvalidInputParameterException(keys::Data_In);
}

bool UserMemoryWrite::runImpl()
{
    if (detail::exchangeUserMemory(*this, true) != getReference<std::vector<unsigned char>>(keys::Data_In))
        throw DeviceErrorException("Data mismatch");
    return true;
}

UserMemoryWrite_Out::UserMemoryWrite_Out(UserMemoryWrite& service)
    : service_(service)
{
}

UserMemoryWrite_Out::~UserMemoryWrite_Out() { }

unsigned int UserMemoryWrite_Out::getAddress() const
{
    return service_.getValue<unsigned int>(keys::Address_Out);
}

unsigned char UserMemoryWrite_Out::getNumber() const
{
    return service_.getValue<unsigned char>(keys::Number_Out);
}

const std::vector<unsigned char>& UserMemoryWrite_Out::getData() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::Data_Out);
}

} // namespace services
} // namespace zadode
