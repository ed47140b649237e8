/*
 * Fetches descriptor type 0 from one device and keeps its mask version as a service property.
 * run() stores the target address and hands over to Service::run(); the exchange itself is in
 * runImpl(), and the _Out class reads the property back.
 */
#include "zadode/services/DeviceDescriptorType0Read.h"

#include "zadode/knx/DeviceDescriptorFormatters.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/DeviceDescriptorRead.h"

namespace zadode {
namespace services {

const std::string DeviceDescriptorType0Read::ServiceTypeLabel = "DeviceDescriptorType0Read";

void DeviceDescriptorType0Read::setDefaults(Service& service)
{
    service.setProperty(keys::MaskVersion_Out, static_cast<unsigned short>(0));
}

bool DeviceDescriptorType0Read::run(unsigned short individualAddress)
{
    setIndividualAddress(individualAddress);
    return Service::run();
}

bool DeviceDescriptorType0Read::runImpl()
{
    knx::DeviceDescriptorType0_Response_Formatter descriptor;
    // If this call throws, the line below is skipped and the property keeps its earlier value.
    detail::readDeviceDescriptor(*this, 0, descriptor, "Invalid A_DeviceDescriptorType0_Response telegram.");
    setProperty(keys::MaskVersion_Out, descriptor.getMaskVersion());
    return true;
}

unsigned short DeviceDescriptorType0Read_Out::getMaskVersion() const
{
    return value<unsigned short>(keys::MaskVersion_Out);
}

} // namespace services
} // namespace zadode
