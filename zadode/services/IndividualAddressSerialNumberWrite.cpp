/*
 * Assigns an individual address to the device that has a given serial number, then optionally
 * confirms it. The inputs pass from run to runImpl as properties. Confirmation uses an
 * IndividualAddressSerialNumberRead built from this service, and a differing address ends the run
 * with an exception.
 */
#include "zadode/services/IndividualAddressSerialNumberWrite.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/IndividualAddressSerialNumberRead.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/AddressServices.h"

namespace zadode {
namespace services {

const std::string IndividualAddressSerialNumberWrite::ServiceTypeLabel = "IndividualAddressSerialNumberWrite";

namespace {

typedef RequestTelegram<knx::apci::IndividualAddressSerialNumber_Write,
    knx::IndividualAddressSerialNumber_Write_Formatter>
    Request;

} // namespace

void IndividualAddressSerialNumberWrite::setDefaults(Service& service)
{
    service.setProperty(keys::SerialNumber_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::NewIndividualAddress_In, static_cast<unsigned short>(0));
    service.setProperty(keys::ValidateWriting_In, true);
}

bool IndividualAddressSerialNumberWrite::run(
    const std::vector<unsigned char>& serialNumber, unsigned short newIndividualAddress, bool validateWriting)
{
    setProperty(keys::SerialNumber_In, serialNumber);
    setProperty(keys::NewIndividualAddress_In, newIndividualAddress);
    setProperty(keys::ValidateWriting_In, validateWriting);
    return Service::run();
}

void IndividualAddressSerialNumberWrite::validateInputsImpl()
{
    BroadcastService::validateInputsImpl();
    // This check must stay ahead of runImpl, which builds a SixByteArray from the vector.
    detail::validateSixByteInput(*this, keys::SerialNumber_In);
    // Address 0 is refused, and as it is also the default, the new address has to be set before a
    // run.
    if (getValue<unsigned short>(keys::NewIndividualAddress_In) == 0)
        throw InvalidInputParameterException(keys::NewIndividualAddress_In);
}

bool IndividualAddressSerialNumberWrite::runImpl()
{
    // The serial number is copied because it is needed twice: in the write request and again for
    // the read after it.
    const std::vector<unsigned char> serialNumber = getReference<std::vector<unsigned char>>(keys::SerialNumber_In);
    const unsigned short newAddress = getValue<unsigned short>(keys::NewIndividualAddress_In);
    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setSerialNumber(knx::SixByteArray(serialNumber));
    request.getDataFormatter().setIndividualAddress(newAddress);
    detail::sendAddressWrite(*this, request);

    if (getValue<bool>(keys::ValidateWriting_In)) {
        IndividualAddressSerialNumberRead validate(*this);
        validate.run(serialNumber);
        // The comparison is with the single address that the read returned, not with a list as in
        // programming mode. The write has already gone out by then, so this exception does not
        // mean that the address is unchanged.
        if (IndividualAddressSerialNumberRead_Out(validate).getIndividualAddress() != newAddress)
            throw WriteIndAddrFailedException();
    }
    return true;
}

} // namespace services
} // namespace zadode
