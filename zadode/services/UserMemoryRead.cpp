#include "zadode/services/UserMemoryRead.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/UserMemoryExchange.h"

namespace zadode {
namespace services {

const std::string UserMemoryRead::ServiceTypeLabel = "UserMemoryRead";

UserMemoryRead::UserMemoryRead()
{
    setProperties();
}

UserMemoryRead::UserMemoryRead(std::shared_ptr<ServicePort> servicePort)
    : DeviceService(servicePort)
{
    setProperties();
}

UserMemoryRead::UserMemoryRead(const Service& other)
    : DeviceService(other)
{
    setProperties();
}

UserMemoryRead::~UserMemoryRead() { }

void UserMemoryRead::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::Address_In, 0u);
    setProperty(keys::Number_In, static_cast<unsigned char>(1));
    setProperty(keys::Address_Out, 0u);
    setProperty(keys::Number_Out, static_cast<unsigned char>(0));
    setProperty(keys::Data_Out, std::vector<unsigned char>());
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
