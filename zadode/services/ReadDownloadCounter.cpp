/*
 * Reads the two-octet download counter from the device object and stores it as one number for
 * ReadDownloadCounter_Out.
 */
#include "zadode/services/ReadDownloadCounter.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/DeviceObject.h"

namespace zadode {
namespace services {

const std::string ReadDownloadCounter::ServiceTypeLabel = "ReadDownloadCounter";

void ReadDownloadCounter::setDefaults(Service& service)
{
    service.setProperty(keys::DownloadCounter_Out, static_cast<unsigned short>(0));
}

bool ReadDownloadCounter::run(unsigned short individualAddress)
{
    setIndividualAddress(individualAddress);
    return Service::run();
}

bool ReadDownloadCounter::runImpl()
{
    // The 2 is the size the data must have, with the error text beside it; the indexing below
    // relies on it.
    const std::vector<unsigned char> data = detail::readDeviceObjectProperty(
        *this, detail::DownloadCounterPropertyId, 2, "Expected data size is 2 (PDT_UNSIGNED_INT)");
    // The high octet comes first: 01 2C gives 1 * 256 + 44 = 300.
    setProperty(keys::DownloadCounter_Out, static_cast<unsigned short>(data[0] * 256 + data[1]));
    return true;
}

unsigned short ReadDownloadCounter_Out::getDownloadCounter() const
{
    return value<unsigned short>(keys::DownloadCounter_Out);
}

} // namespace services
} // namespace zadode
