/*
 * Writes a domain address to the device named by a serial number and, if asked, confirms it. run()
 * stores the inputs, validateInputsImpl() checks both six-byte values, and runImpl() sends the
 * write. The confirmation runs a nested DomainAddressSerialNumberRead for the same serial number
 * and compares its answer with the address sent.
 */
#include "zadode/services/DomainAddressSerialNumberWrite.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/DomainAddressSerialNumberRead.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/AddressServices.h"

namespace zadode {
namespace services {

const std::string DomainAddressSerialNumberWrite::ServiceTypeLabel = "DomainAddressSerialNumberWrite";

namespace {

typedef RequestTelegram<knx::apci::DomainAddressSerialNumber_Write, knx::DomainAddressSerialNumber_Formatter> Request;

} // namespace

void DomainAddressSerialNumberWrite::setDefaults(Service& service)
{
    service.setProperty(keys::SerialNumber_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::DomainAddress_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::ValidateWriting_In, true);
}

bool DomainAddressSerialNumberWrite::run(const std::vector<unsigned char>& serialNumber,
    const std::vector<unsigned char>& domainAddress, bool validateWriting)
{
    setProperty(keys::SerialNumber_In, serialNumber);
    setProperty(keys::DomainAddress_In, domainAddress);
    setProperty(keys::ValidateWriting_In, validateWriting);
    return Service::run();
}

void DomainAddressSerialNumberWrite::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    detail::validateSixByteInput(*this, keys::SerialNumber_In);
    detail::validateSixByteInput(*this, keys::DomainAddress_In);
}

bool DomainAddressSerialNumberWrite::runImpl()
{
    // Both inputs are copied, since they are used again after the write: the serial number selects
    // the device to read back, and the address is the expected answer.
    const std::vector<unsigned char> serialNumber = getReference<std::vector<unsigned char>>(keys::SerialNumber_In);
    const std::vector<unsigned char> domainAddress = getReference<std::vector<unsigned char>>(keys::DomainAddress_In);
    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setSerialNumber(knx::SixByteArray(serialNumber));
    request.getDataFormatter().setDomainAddress(knx::SixByteArray(domainAddress));
    // An exception from here ends the run before the read-back.
    detail::sendAddressWrite(*this, request);

    if (getValue<bool>(keys::ValidateWriting_In)) {
        DomainAddressSerialNumberRead validate(*this);
        // The write is already out, so an exception from this read leaves the result unconfirmed
        // rather than undone.
        validate.run(serialNumber);
        // Compares length and all bytes, so a single differing byte counts as a failed write.
        if (DomainAddressSerialNumberRead_Out(validate).getDomainAddress() != domainAddress)
            throw WriteDomainAddrFailedException();
    }
    return true;
}

} // namespace services
} // namespace zadode
