/*
 * Looks up a device's individual address from its serial number. The serial number is stored as a
 * property by run, checked for its length, and used by the shared exchange helper to send the
 * request and fill the response. The address found is then stored for the _Out class.
 */
#include "zadode/services/IndividualAddressSerialNumberRead.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/AddressServices.h"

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
    // A serial number of the wrong length is stopped here, before runImpl starts the exchange.
    detail::validateSixByteInput(*this, keys::SerialNumber_In);
}

bool IndividualAddressSerialNumberRead::runImpl()
{
    Response response;
    detail::exchangeBySerialNumber<Request>(*this, response);
    // The address is the sender of the response frame rather than a field of its data. It is
    // stored only after the exchange returns, so an exception leaves the earlier result in place.
    setProperty(keys::IndividualAddress_Out, response.getSrcAddress());
    return true;
}

unsigned short IndividualAddressSerialNumberRead_Out::getIndividualAddress() const
{
    return value<unsigned short>(keys::IndividualAddress_Out);
}

} // namespace services
} // namespace zadode
