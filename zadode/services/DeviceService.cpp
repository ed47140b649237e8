/*
 * Adds a single-device destination to the base service. The address lives in a property, is
 * rejected when 0 and is copied into the telegram frame as an individual address.
 */
#include "zadode/services/DeviceService.h"

#include "zadode/knx/cemi/Frame.h"
#include "zadode/services/ServicesException.h"

namespace zadode {
namespace services {

const std::string DeviceService::ServiceTypeLabel = "DeviceService";
const std::string DeviceService::IndividualAddress_In = "input.IndividualAddress";

void DeviceService::setDefaults(Service& service)
{
    service.setProperty(IndividualAddress_In, DefaultIndividualAddress);
}

unsigned short DeviceService::getIndividualAddress() const
{
    return getValue<unsigned short>(IndividualAddress_In);
}

void DeviceService::setIndividualAddress(unsigned short address)
{
    setProperty(IndividualAddress_In, address);
}

void DeviceService::setTelegramInputs(knx::cemi::Frame& frame)
{
    // The base class fills the frame first, so the three settings below have the last word.
    Service::setTelegramInputs(frame);
    frame.setAddressType(knx::AddressType::IndividualAddress);
    frame.setSystemBroadcastFlag(true); // ordinary broadcast flag
    frame.setDestAddress(getIndividualAddress());
}

void DeviceService::validateInputsImpl()
{
    // Base checks come first, so an input they reject is reported before the address.
    Service::validateInputsImpl();
    if (getIndividualAddress() == 0)
        throw InvalidInputParameterException(IndividualAddress_In);
}

} // namespace services
} // namespace zadode
