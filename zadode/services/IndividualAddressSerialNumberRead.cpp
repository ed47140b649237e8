#include "zadode/services/IndividualAddressSerialNumberRead.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string IndividualAddressSerialNumberRead::ServiceTypeLabel = "IndividualAddressSerialNumberRead";

namespace {

typedef RequestTelegram<knx::apci::IndividualAddressSerialNumber_Read, knx::SerialNumber_Formatter> Request;
typedef ResponseTelegram<knx::apci::IndividualAddressSerialNumber_Response,
    knx::IndividualAddressSerialNumber_Response_Formatter>
    Response;

} // namespace

void IndividualAddressSerialNumberRead::setDefaults(Service& service)
{
    service.setProperty(keys::SerialNumber_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::IndividualAddress_Out, static_cast<unsigned short>(0));
}

bool IndividualAddressSerialNumberRead::run(const std::vector<unsigned char>& serialNumber)
{
    setProperty(keys::SerialNumber_In, serialNumber);
    return Service::run();
}

void IndividualAddressSerialNumberRead::validateInputsImpl()
{
    BroadcastService::validateInputsImpl();
    if (getReference<std::vector<unsigned char>>(keys::SerialNumber_In).size() != knx::SixByteArray::Size)
        throw InvalidInputParameterException(keys::SerialNumber_In);
}

bool IndividualAddressSerialNumberRead::runImpl()
{
    const knx::SixByteArray serialNumber(getReference<std::vector<unsigned char>>(keys::SerialNumber_In));
    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setSerialNumber(serialNumber);

    // The first answer of any device is taken.
    Response response;
    RequestResponse::run(*this, request, response);
    if (response.getDataFormatter().getSerialNumber() != serialNumber)
        throw DeviceErrorException("SerialNumber mismatch");
    setProperty(keys::IndividualAddress_Out, response.getSrcAddress());
    return true;
}

IndividualAddressSerialNumberRead_Out::IndividualAddressSerialNumberRead_Out(IndividualAddressSerialNumberRead& service)
    : service_(service)
{
}

IndividualAddressSerialNumberRead_Out::~IndividualAddressSerialNumberRead_Out() { }

unsigned short IndividualAddressSerialNumberRead_Out::getIndividualAddress() const
{
    return service_.getValue<unsigned short>(keys::IndividualAddress_Out);
}

} // namespace services
} // namespace zadode
