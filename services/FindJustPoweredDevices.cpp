#include "services/FindJustPoweredDevices.h"

#include "zadode/knx/SixByteArray.h"
#include "zadode/services/DomainAddressSelectiveRead.h"

namespace zadode {
namespace services {

const std::string FindJustPoweredDevices::ServiceTypeLabel = "FindJustPoweredDevices";
const std::string FindJustPoweredDevices::WaitTime_In = "input.WaitTime";
const std::string FindJustPoweredDevices::DomainAddresses_Out = "output.DomainAddresses";
const std::string FindJustPoweredDevices::IndividualAddresses_Out = "output.IndividualAddresses";
const std::string FindJustPoweredDevices::SerialNumbers_Out = "output.SerialNumbers";

namespace {

// Devices that have just been powered answer a selective read of this type.
const unsigned char JustPoweredType = 2;

} // namespace

FindJustPoweredDevices::~FindJustPoweredDevices() = default;

void FindJustPoweredDevices::setDefaults(Service& service)
{
    service.setProperty(WaitTime_In, DefaultWaitTime);
    // Empty lists of the types a run writes, so the view reads them before a
    // run as after one that found nobody.
    service.setProperty(DomainAddresses_Out, FindJustPoweredDevices_Out::ByteLists());
    service.setProperty(IndividualAddresses_Out, std::vector<unsigned short>());
    service.setProperty(SerialNumbers_Out, FindJustPoweredDevices_Out::ByteLists());
}

bool FindJustPoweredDevices::run(unsigned int waitTime)
{
    FindJustPoweredDevices_In(*this).setWaitTime(waitTime);
    return Service::run();
}

bool FindJustPoweredDevices::runImpl()
{
    // Shares this service port (a cancel reaches its wait); its own inputs
    // keep their defaults until run() sets them.
    DomainAddressSelectiveRead read(*this);
    read.run(JustPoweredType, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00),
        std::vector<unsigned char>(knx::SixByteArray::Size, 0xFF), FindJustPoweredDevices_In(*this).getWaitTime());

    const DomainAddressSelectiveRead_Out answers(read);
    FindJustPoweredDevices_Out out(*this);
    out.setDomainAddresses(answers.getDomainAddresses());
    out.setIndividualAddresses(answers.getIndividualAddresses());
    out.setSerialNumbers(answers.getSerialNumbers());
    return true;
}

} // namespace services
} // namespace zadode
