/*
 * Addresses a service's telegrams to all devices by overwriting the destination fields of the
 * frame.
 */
#include "zadode/services/BroadcastService.h"

#include "zadode/knx/cemi/Frame.h"

namespace zadode {
namespace services {

const std::string BroadcastService::ServiceTypeLabel = "BroadcastService";

void BroadcastService::setTelegramInputs(knx::cemi::Frame& frame)
{
    // Runs first, so that the broadcast settings below have the last word.
    Service::setTelegramInputs(frame);
    frame.setAddressType(knx::AddressType::GroupAddress);
    frame.setSystemBroadcastFlag(true); // ordinary broadcast
    frame.setDestAddress(0x0000);
}

} // namespace services
} // namespace zadode
