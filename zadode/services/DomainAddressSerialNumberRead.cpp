#include "zadode/services/DomainAddressSerialNumberRead.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string DomainAddressSerialNumberRead::ServiceTypeLabel = "DomainAddressSerialNumberRead";

namespace {

typedef RequestTelegram<knx::apci::DomainAddressSerialNumber_Read, knx::SerialNumber_Formatter> Request;
typedef ResponseTelegram<knx::apci::DomainAddressSerialNumber_Response, knx::DomainAddressSerialNumber_Formatter>
    Response;

} // namespace

void DomainAddressSerialNumberRead::setDefaults(Service& service)
{
    service.setProperty(keys::SerialNumber_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::SerialNumber_Out, std::vector<unsigned char>());
    service.setProperty(keys::DomainAddress_Out, std::vector<unsigned char>());
    service.setProperty(keys::IndividualAddress_Out, static_cast<unsigned short>(0));
}

bool DomainAddressSerialNumberRead::run(const std::vector<unsigned char>& serialNumber)
{
    setProperty(keys::SerialNumber_In, serialNumber);
    return Service::run();
}

void DomainAddressSerialNumberRead::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    if (getReference<std::vector<unsigned char>>(keys::SerialNumber_In).size() != knx::SixByteArray::Size)
        throw InvalidInputParameterException(keys::SerialNumber_In);
}

bool DomainAddressSerialNumberRead::runImpl()
{
    const knx::SixByteArray serialNumber(getReference<std::vector<unsigned char>>(keys::SerialNumber_In));
    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setSerialNumber(serialNumber);

    // The first answer of any sender is taken.
    Response response;
    RequestResponse::run(*this, request, response);
    const knx::DomainAddressSerialNumber_Formatter& answer = response.getDataFormatter();
    if (answer.getSerialNumber() != serialNumber)
        throw DeviceErrorException("SerialNumber mismatch");
    setProperty(keys::SerialNumber_Out, answer.getSerialNumber().toVector());
    setProperty(keys::DomainAddress_Out, answer.getDomainAddress().toVector());
    setProperty(keys::IndividualAddress_Out, response.getSrcAddress());
    return true;
}

DomainAddressSerialNumberRead_Out::DomainAddressSerialNumberRead_Out(DomainAddressSerialNumberRead& service)
    : service_(service)
{
}

DomainAddressSerialNumberRead_Out::~DomainAddressSerialNumberRead_Out() { }

const std::vector<unsigned char>& DomainAddressSerialNumberRead_Out::getSerialNumber() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::SerialNumber_Out);
}

const std::vector<unsigned char>& DomainAddressSerialNumberRead_Out::getDomainAddress() const
{
    return service_.getReference<std::vector<unsigned char>>(keys::DomainAddress_Out);
}

unsigned short DomainAddressSerialNumberRead_Out::getIndividualAddress() const
{
    return service_.getValue<unsigned short>(keys::IndividualAddress_Out);
}

} // namespace services
} // namespace zadode
