/*
 * Changes one flag in a device's octet by a read, a merge and a write, so that the other seven
 * bits go back as the device reported them.
 */
#include "zadode/services/SwitchProgMode.h"

#include "zadode/services/PropertyValueWrite.h"
#include "zadode/services/ReadProgMode.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/DeviceObject.h"

namespace zadode {
namespace services {

const std::string SwitchProgMode::ServiceTypeLabel = "SwitchProgMode";

void SwitchProgMode::setDefaults(Service& service)
{
    service.setProperty(keys::Enable_In, false);
}

bool SwitchProgMode::run(unsigned short individualAddress, bool enable)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::Enable_In, enable);
    return Service::run();
}

bool SwitchProgMode::runImpl()
{
    ReadProgMode read(*this);
    read.run(getIndividualAddress());
    // at() throws std::out_of_range if the read left no octet, and nothing is written then.
    const unsigned char current = read.getReference<std::vector<unsigned char>>(keys::Data_Out).at(0);
    const unsigned char bit = getValue<bool>(keys::Enable_In) ? detail::ProgModeBit : 0;
    // With 0x04 read, enabling writes 0x05; with 0x05 read, disabling writes 0x04.
    const unsigned char wanted = static_cast<unsigned char>((current & ~detail::ProgModeBit) | bit);

    // Written even when the bit is already as wanted.
    PropertyValueWrite write(*this);
    write.run(getIndividualAddress(), detail::DeviceObjectIndex, detail::ProgModePropertyId, 1, 1,
        std::vector<unsigned char>(1, wanted));
    return true;
}

} // namespace services
} // namespace zadode
