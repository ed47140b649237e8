/*
 * Reads the programming mode octet from the device object and stores it both raw and as a flag,
 * which ReadProgMode_Out returns.
 */
#include "zadode/services/ReadProgMode.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/DeviceObject.h"

namespace zadode {
namespace services {

const std::string ReadProgMode::ServiceTypeLabel = "ReadProgMode";

void ReadProgMode::setDefaults(Service& service)
{
    service.setProperty(keys::ProgModeEnabled_Out, false);
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool ReadProgMode::run(unsigned short individualAddress)
{
    setIndividualAddress(individualAddress);
    return Service::run();
}

bool ReadProgMode::runImpl()
{
    const std::vector<unsigned char> data
        = detail::readDeviceObjectProperty(*this, detail::ProgModePropertyId, 1, "Expected data size is 1 (PDT_BITSET8)");
    setProperty(keys::Data_Out, data);
    // Only the masked bit decides, so other bits set in the octet do not turn the flag on. data[0]
    // relies on the size of 1 requested above.
    setProperty(keys::ProgModeEnabled_Out, (data[0] & detail::ProgModeBit) != 0);
    return true;
}

bool ReadProgMode_Out::isProgModeEnabled() const
{
    return value<bool>(keys::ProgModeEnabled_Out);
}

} // namespace services
} // namespace zadode
