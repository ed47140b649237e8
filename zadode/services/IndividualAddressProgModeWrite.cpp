/*
 * Writes a new individual address by broadcast, with an optional read before and after it. Both
 * reads are IndividualAddressProgModeRead services built from this one and given the same wait
 * time, so using both options takes at least two full wait times. Either check reports failure by
 * throwing.
 */
#include "zadode/services/IndividualAddressProgModeWrite.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/Collection.h"
#include "zadode/services/IndividualAddressProgModeRead.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/AddressServices.h"

#include <algorithm>

namespace zadode {
namespace services {

const std::string IndividualAddressProgModeWrite::ServiceTypeLabel = "IndividualAddressProgModeWrite";

namespace {

typedef RequestTelegram<knx::apci::IndividualAddress_Write, knx::IndividualAddress_Write_Formatter> Request;

} // namespace

void IndividualAddressProgModeWrite::setDefaults(Service& service)
{
    service.setProperty(keys::NewIndividualAddress_In, static_cast<unsigned short>(0));
    service.setProperty(keys::CheckOnlyOneDeviceInProgMode_In, true);
    service.setProperty(keys::ValidateWriting_In, true);
    service.setProperty(keys::WaitTime_In, DefaultCollectionWaitTime);
}

bool IndividualAddressProgModeWrite::run(
    unsigned short newIndividualAddress, bool checkOnlyOneDeviceInProgMode, bool validateWriting, unsigned int waitTime)
{
    setProperty(keys::NewIndividualAddress_In, newIndividualAddress);
    setProperty(keys::CheckOnlyOneDeviceInProgMode_In, checkOnlyOneDeviceInProgMode);
    setProperty(keys::ValidateWriting_In, validateWriting);
    setProperty(keys::WaitTime_In, waitTime);
    return Service::run();
}

void IndividualAddressProgModeWrite::validateInputsImpl()
{
    BroadcastService::validateInputsImpl();
    // Address 0 is refused. It is also the value from setDefaults, so a run without a chosen
    // address fails here, before anything is sent.
    if (getValue<unsigned short>(keys::NewIndividualAddress_In) == 0)
        throw InvalidInputParameterException(keys::NewIndividualAddress_In);
    validateWaitTime(*this);
}

bool IndividualAddressProgModeWrite::runImpl()
{
    const unsigned short newAddress = getValue<unsigned short>(keys::NewIndividualAddress_In);
    const unsigned int waitTime = getValue<unsigned int>(keys::WaitTime_In);

    if (getValue<bool>(keys::CheckOnlyOneDeviceInProgMode_In)) {
        // This must come before the write: the telegram names no target device, so each device in
        // programming mode could take the same address.
        IndividualAddressProgModeRead check(*this);
        check.run(waitTime);
        // The count is of answers, not of distinct addresses, so a device that answers twice
        // counts as two.
        detail::requireOneDeviceInProgMode(IndividualAddressProgModeRead_Out(check).getIndividualAddresses().size());
    }

    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setIndividualAddress(newAddress);
    detail::sendAddressWrite(*this, request);

    if (getValue<bool>(keys::ValidateWriting_In)) {
        IndividualAddressProgModeRead validate(*this);
        validate.run(waitTime);
        const std::vector<unsigned short>& addresses
            = IndividualAddressProgModeRead_Out(validate).getIndividualAddresses();
        // One match is enough and other addresses in the list are ignored: for 0x1105, the answers
        // 0x1101 and 0x1105 pass. The write has already been sent when this throws, so a failure
        // does not mean that the device kept its old address.
        if (std::find(addresses.begin(), addresses.end(), newAddress) == addresses.end())
            throw WriteIndAddrFailedException();
    }
    return true;
}

} // namespace services
} // namespace zadode
