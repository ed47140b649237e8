#include "zadode/services/UserMemoryRead.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/UserMemoryFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string UserMemoryRead::ServiceTypeLabel = "UserMemoryRead";

namespace {

typedef RequestTelegram<knx::apci::UserMemory_Read, knx::UserMemory_Read_Formatter> Request;
typedef ResponseTelegram<knx::apci::UserMemory_Response, knx::UserMemory_Data_Formatter> Response;

// User memory addresses have 20 bits.
const unsigned int MaxAddress = 0xFFFFF;
const std::size_t MaxOctets = 11;

} // namespace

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

UserMemoryRead::~UserMemoryRead() {}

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
    DeviceService::validateInputsImpl();
    if (getValue<unsigned int>(keys::Address_In) > MaxAddress)
        throw InvalidInputParameterException(keys::Address_In);
    const unsigned int number = getValue<unsigned char>(keys::Number_In);
    if (number == 0 || number > MaxOctets)
        throw InvalidInputParameterException(keys::Number_In);
}

bool UserMemoryRead::runImpl()
{
    Request request;
    setTelegramInputs(request);
    knx::UserMemory_Read_Formatter& payload = request.getDataFormatter();
    payload.setAddress(getValue<unsigned int>(keys::Address_In));
    payload.setNumber(getValue<unsigned char>(keys::Number_In));

    Response response;
    RequestResponse::run(*this, request, response);
    // The answer's data length is not compared with its number.
    const knx::UserMemory_Data_Formatter& answer = response.getDataFormatter();
    if (answer.getNumber() == 0)
        throw NegativeResponseException();
    if (answer.getAddress() != payload.getAddress())
        throw DeviceErrorException("Address mismatch");
    if (answer.getNumber() != payload.getNumber())
        throw DeviceErrorException("Number mismatch");
    setProperty(keys::Address_Out, answer.getAddress());
    setProperty(keys::Number_Out, answer.getNumber());
    setProperty(keys::Data_Out, answer.getData());
    return true;
}

UserMemoryRead_Out::UserMemoryRead_Out(UserMemoryRead& service)
    : service_(service)
{
}

UserMemoryRead_Out::~UserMemoryRead_Out() {}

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
