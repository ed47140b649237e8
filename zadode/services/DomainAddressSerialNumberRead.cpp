/*
 * Looks up one device by serial number and reports its domain address together with its individual
 * address. run() stores the serial number, validateInputsImpl() checks it, and runImpl() lets
 * exchangeBySerialNumber() carry out the request and fill the response. The results are kept as
 * properties, which the _Out class reads back.
 */
#include "zadode/services/DomainAddressSerialNumberRead.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/AddressServices.h"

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
    // The two vector outputs start empty, not as six zero bytes, so a missing result differs from
    // an address made of zeros.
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
    detail::validateSixByteInput(*this, keys::SerialNumber_In);
}

bool DomainAddressSerialNumberRead::runImpl()
{
    Response response;
    // Request is given as a template argument because the helper builds it from this service; only
    // the response is needed here. The outputs below are set after it returns, so an exception
    // leaves them unchanged.
    detail::exchangeBySerialNumber<Request>(*this, response);
    const knx::DomainAddressSerialNumber_Formatter& answer = response.getDataFormatter();
    setProperty(keys::SerialNumber_Out, answer.getSerialNumber().toVector());
    setProperty(keys::DomainAddress_Out, answer.getDomainAddress().toVector());
    // The individual address is not part of the payload; it is the source address of the answering
    // frame.
    setProperty(keys::IndividualAddress_Out, response.getSrcAddress());
    return true;
}

// Hands out a reference, not a copy. Copy the vector if it must outlast the service or its next
// run.
const std::vector<unsigned char>& DomainAddressSerialNumberRead_Out::getSerialNumber() const
{
    return reference<std::vector<unsigned char>>(keys::SerialNumber_Out);
}

const std::vector<unsigned char>& DomainAddressSerialNumberRead_Out::getDomainAddress() const
{
    return reference<std::vector<unsigned char>>(keys::DomainAddress_Out);
}

unsigned short DomainAddressSerialNumberRead_Out::getIndividualAddress() const
{
    return value<unsigned short>(keys::IndividualAddress_Out);
}

} // namespace services
} // namespace zadode
