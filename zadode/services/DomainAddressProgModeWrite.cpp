/*
 * Writes a new domain address to the device in programming mode, with an optional check before and
 * an optional read-back after. Both optional steps run a nested DomainAddressProgModeRead built
 * from this service, and both use the same wait time. The order is fixed: count the devices, send
 * the write, then look for the new address among the answers.
 */
#include "zadode/services/DomainAddressProgModeWrite.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/Collection.h"
#include "zadode/services/DomainAddressProgModeRead.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/AddressServices.h"

#include <algorithm>

namespace zadode {
namespace services {

const std::string DomainAddressProgModeWrite::ServiceTypeLabel = "DomainAddressProgModeWrite";

namespace {

typedef RequestTelegram<knx::apci::DomainAddress_Write, knx::DomainAddress_Formatter> Request;

} // namespace

void DomainAddressProgModeWrite::setDefaults(Service& service)
{
    service.setProperty(keys::DomainAddress_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::CheckOnlyOneDeviceInProgMode_In, true);
    service.setProperty(keys::ValidateWriting_In, true);
    service.setProperty(keys::WaitTime_In, DefaultCollectionWaitTime);
}

bool DomainAddressProgModeWrite::run(const std::vector<unsigned char>& domainAddress, bool checkOnlyOneDeviceInProgMode,
    bool validateWriting, unsigned int waitTime)
{
    setProperty(keys::DomainAddress_In, domainAddress);
    setProperty(keys::CheckOnlyOneDeviceInProgMode_In, checkOnlyOneDeviceInProgMode);
    setProperty(keys::ValidateWriting_In, validateWriting);
    setProperty(keys::WaitTime_In, waitTime);
    return Service::run();
}

void DomainAddressProgModeWrite::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    detail::validateSixByteInput(*this, keys::DomainAddress_In);
    validateWaitTime(*this);
}

bool DomainAddressProgModeWrite::runImpl()
{
    // Copied rather than referenced, so the bytes sent and the bytes compared after the read-back
    // are the same, whatever happens to the property in between.
    const std::vector<unsigned char> newAddress = getReference<std::vector<unsigned char>>(keys::DomainAddress_In);
    const unsigned int waitTime = getValue<unsigned int>(keys::WaitTime_In);

    if (getValue<bool>(keys::CheckOnlyOneDeviceInProgMode_In)) {
        DomainAddressProgModeRead check(*this);
        check.run(waitTime);
        // Passes on the number of collected addresses. An exception here, or from the read above,
        // ends the run before anything is written.
        detail::requireOneDeviceInProgMode(DomainAddressProgModeRead_Out(check).getDomainAddresses().size());
    }

    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setDomainAddress(knx::SixByteArray(newAddress));
    detail::sendAddressWrite(*this, request);

    // The write has been sent by now, so an exception from this block means that the new address
    // is unconfirmed, not that nothing was sent.
    if (getValue<bool>(keys::ValidateWriting_In)) {
        DomainAddressProgModeRead validate(*this);
        validate.run(waitTime);
        const std::vector<std::vector<unsigned char>>& addresses
            = DomainAddressProgModeRead_Out(validate).getDomainAddresses();
        // One match anywhere in the list is enough. If the answers end in 04 and 05 and the new
        // address is the one ending in 05, the check passes; an empty list fails it.
        if (std::find(addresses.begin(), addresses.end(), newAddress) == addresses.end())
            throw WriteDomainAddrFailedException();
    }
    return true;
}

} // namespace services
} // namespace zadode
