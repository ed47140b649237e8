/*
 * Turns a frame into a system broadcast by setting its address fields.
 */
#include "zadode/services/SystemBroadcastService.h"

#include "zadode/knx/cemi/Frame.h"

namespace zadode {
namespace services {

const std::string SystemBroadcastService::ServiceTypeLabel = "SystemBroadcastService";

void SystemBroadcastService::setTelegramInputs(knx::cemi::Frame& frame)
{
    // The base class goes first, so that the values set below are the ones that stand.
    Service::setTelegramInputs(frame);
    frame.setAddressType(knx::AddressType::GroupAddress);
    frame.setSystemBroadcastFlag(false); // system broadcast
    frame.setDestAddress(0x0000);
}

} // namespace services
} // namespace zadode
