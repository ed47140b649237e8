#include "zadode/services/UserMemoryWrite.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/UserMemoryFormatters.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string UserMemoryWrite::ServiceTypeLabel = "UserMemoryWrite";

namespace {

typedef RequestTelegram<knx::apci::UserMemory_Write, knx::UserMemory_Data_Formatter> Request;
typedef ResponseTelegram<knx::apci::UserMemory_Response, knx::UserMemory_Data_Formatter> Response;

// User memory addresses have 20 bits.
const unsigned int MaxAddress = 0xFFFFF;
const std::size_t MaxOctets = 11;

} // namespace

UserMemoryWrite::UserMemoryWrite()
{
    setProperties();
}

UserMemoryWrite::UserMemoryWrite(std::shared_ptr<ServicePort> servicePort)
    : DeviceService(servicePort)
{
    setProperties();
}

UserMemoryWrite::UserMemoryWrite(const Service& other)
    : DeviceService(other)
{
    setProperties();
}

UserMemoryWrite::~UserMemoryWrite() {}

void UserMemoryWrite::setProperties()
{
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(keys::Address_In, 0u);
    setProperty(keys::Data_In, std::vector<unsigned char>());
    setProperty(keys::Address_Out, 0u);
    setProperty(keys::Number_Out, static_cast<unsigned char>(0));
    setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool UserMemoryWrite::run(unsigned short individualAddress, unsigned int address, const std::vector<unsigned char>& data)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    setProperty(keys::Address_In, address);
    setProperty(keys::Data_In, data);
    return Service::run();
}

void UserMemoryWrite::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    if (getValue<unsigned int>(keys::Address_In) > MaxAddress)
        throw InvalidInputParameterException(keys::Address_In);
    const std::size_t size = getReference<std::vector<unsigned char>>(keys::Data_In).size();
    if (size == 0 || size > MaxOctets)
        throw InvalidInputParameterException(keys::Data_In);
}

bool UserMemoryWrite::runImpl()
{
    const std::vector<unsigned char>& data = getReference<std::vector<unsigned char>>(keys::Data_In);
    Request request;
    setTelegramInputs(request);
    knx::UserMemory_Data_Formatter& payload = request.getDataFormatter();
    payload.setAddress(getValue<unsigned int>(keys::Address_In));
    payload.setNumber(static_cast<unsigned char>(data.size()));
    payload.setData(data);

    Response response;
    RequestResponse::run(*this, request, response);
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
    if (answer.getData() != data)
        throw DeviceErrorException("Data mismatch");
    return true;
}

UserMemoryWrite_Out::UserMemoryWrite_Out(UserMemoryWrite& service)
    : service_(service)
{
}

UserMemoryWrite_Out::~UserMemoryWrite_Out() {}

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
