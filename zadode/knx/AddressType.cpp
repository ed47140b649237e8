/*
 * Derives the default destination address type and broadcast flag of a service from its APCI. Both
 * lookups first strip any data bits with apci::serviceOf, then consult one shared list of system
 * broadcast services. A service on that list therefore gets both GroupAddress and SystemBroadcast.
 */
#include "zadode/knx/AddressType.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/BroadcastType.h"

namespace zadode {
namespace knx {

namespace {

// KNX RF services that travel as system broadcasts to group address 0.
bool isSystemBroadcastService(unsigned short service)
{
    // The labels are complete service codes, so callers must pass the result of serviceOf, not a
    // raw APCI.
    switch (service) {
    case apci::DomainAddress_Write:
    case apci::DomainAddress_Read:
    case apci::DomainAddress_Response:
    case apci::DomainAddressSelective_Read:
    case apci::DomainAddressSerialNumber_Read:
    case apci::DomainAddressSerialNumber_Response:
    case apci::DomainAddressSerialNumber_Write:
    case apci::UpdateClientSoftware_Write:
    case apci::UpdateClientSoftware_Response:
        return true;
    default:
        return false;
    }
}

} // namespace

AddressType::Type AddressType::getDefaultAddressType(unsigned short code)
{
    // For example, 0x081 is a group write with data bits 1 and becomes 0x080, while 0x3E1 uses all
    // ten bits and stays as it is.
    const unsigned short service = apci::serviceOf(code);
    switch (service) {
    case apci::GroupValue_Read:
    case apci::GroupValue_Response:
    case apci::GroupValue_Write:
    case apci::IndividualAddress_Write:
    case apci::IndividualAddress_Read:
    case apci::IndividualAddress_Response:
    case apci::IndividualAddressSerialNumber_Read:
    case apci::IndividualAddressSerialNumber_Response:
    case apci::IndividualAddressSerialNumber_Write:
        return GroupAddress;
    // A code that neither list knows ends up as IndividualAddress.
    default:
        return isSystemBroadcastService(service) ? GroupAddress : IndividualAddress;
    }
}

BroadcastType::Type BroadcastType::getDefaultBroadcastType(unsigned short code)
{
    return isSystemBroadcastService(apci::serviceOf(code)) ? SystemBroadcast : Broadcast;
}

} // namespace knx
} // namespace zadode
