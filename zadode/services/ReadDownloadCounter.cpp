#include "zadode/services/ReadDownloadCounter.h"

#include "zadode/services/PropertyValueRead.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"

namespace zadode {
namespace services {

const std::string ReadDownloadCounter::ServiceTypeLabel = "ReadDownloadCounter";

namespace {

const unsigned char DeviceObjectIndex = 0;
const unsigned char DownloadCounterPropertyId = 30;

} // namespace

void ReadDownloadCounter::setDefaults(Service& service)
{
    service.setProperty(keys::DownloadCounter_Out, static_cast<unsigned short>(0));
}

bool ReadDownloadCounter::run(unsigned short individualAddress)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    return Service::run();
}

bool ReadDownloadCounter::runImpl()
{
    PropertyValueRead read(*this);
    read.run(getIndividualAddress(), DeviceObjectIndex, DownloadCounterPropertyId, 1, 1);
    const std::vector<unsigned char>& data = PropertyValueRead_Out(read).getData();
    if (data.size() != 2)
        throw DeviceErrorException("Expected data size is 2 (PDT_UNSIGNED_INT)");
    setProperty(keys::DownloadCounter_Out, static_cast<unsigned short>(data[0] * 256 + data[1]));
    return true;
}

ReadDownloadCounter_Out::ReadDownloadCounter_Out(ReadDownloadCounter& service)
    : service_(service)
{
}

ReadDownloadCounter_Out::~ReadDownloadCounter_Out() { }

unsigned short ReadDownloadCounter_Out::getDownloadCounter() const
{
    return service_.getValue<unsigned short>(keys::DownloadCounter_Out);
}

} // namespace services
} // namespace zadode
