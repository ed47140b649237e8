#include "zadode/services/ReadProgMode.h"

#include "zadode/services/PropertyValueRead.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"

namespace zadode {
namespace services {

const std::string ReadProgMode::ServiceTypeLabel = "ReadProgMode";

namespace {

const unsigned char DeviceObjectIndex = 0;
const unsigned char ProgModePropertyId = 54;
const unsigned char ProgModeBit = 0x01;

} // namespace

void ReadProgMode::setDefaults(Service& service)
{
    service.setProperty(keys::ProgModeEnabled_Out, false);
    service.setProperty(keys::Data_Out, std::vector<unsigned char>());
}

bool ReadProgMode::run(unsigned short individualAddress)
{
    setProperty(DeviceService::IndividualAddress_In, individualAddress);
    return Service::run();
}

bool ReadProgMode::runImpl()
{
    PropertyValueRead read(*this);
    read.run(getIndividualAddress(), DeviceObjectIndex, ProgModePropertyId, 1, 1);
    const std::vector<unsigned char>& data = PropertyValueRead_Out(read).getData();
    if (data.size() != 1)
        throw DeviceErrorException("Expected data size is 1 (PDT_BITSET8)");
    setProperty(keys::Data_Out, data);
    setProperty(keys::ProgModeEnabled_Out, (data[0] & ProgModeBit) != 0);
    return true;
}

ReadProgMode_Out::ReadProgMode_Out(ReadProgMode& service)
    : service_(service)
{
}

ReadProgMode_Out::~ReadProgMode_Out() { }

bool ReadProgMode_Out::isProgModeEnabled() const
{
    return service_.getValue<bool>(keys::ProgModeEnabled_Out);
}

} // namespace services
} // namespace zadode
