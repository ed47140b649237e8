/*
 * Fetches descriptor type 2 from one device and spreads its fields over separate service
 * properties. run() stores the target address and hands over to Service::run(); runImpl() performs
 * the exchange and copies the decoded fields. The four channels go through two key tables that
 * setDefaults() and runImpl() both index by channel number, while the _Out class reads each
 * property back under its own key.
 */
#include "zadode/services/DeviceDescriptorType2Read.h"

#include "zadode/knx/DeviceDescriptorFormatters.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/DeviceDescriptorRead.h"

namespace zadode {
namespace services {

const std::string DeviceDescriptorType2Read::ServiceTypeLabel = "DeviceDescriptorType2Read";

namespace {

const int ChannelCount = 4;
// Position in the table is the channel number passed to the formatter, so the order A to D must
// stay the same here and in ChannelCountKeys. Channel 2, for example, fills ChannelCodeC_Out and
// ChannelCountC_Out. The entries are addresses, so building the table reads no string contents and
// does not depend on the key strings being constructed first.
const std::string* const ChannelCodeKeys[ChannelCount]
    = {&keys::ChannelCodeA_Out, &keys::ChannelCodeB_Out, &keys::ChannelCodeC_Out, &keys::ChannelCodeD_Out};
const std::string* const ChannelCountKeys[ChannelCount]
    = {&keys::ChannelCountA_Out, &keys::ChannelCountB_Out, &keys::ChannelCountC_Out, &keys::ChannelCountD_Out};

} // namespace

void DeviceDescriptorType2Read::setDefaults(Service& service)
{
    // The casts give each property the type its getter in the _Out class asks for: two-byte fields
    // as unsigned short, one-byte fields as unsigned char. A bare 0 would be an int.
    service.setProperty(keys::Manufacturer_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::ApplicationId_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::ApplicationVersion_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::ManagementProfile_Out, static_cast<unsigned char>(0));
    for (int channel = 0; channel < ChannelCount; ++channel) {
        service.setProperty(*ChannelCodeKeys[channel], static_cast<unsigned short>(0));
        service.setProperty(*ChannelCountKeys[channel], static_cast<unsigned char>(0));
    }
}

bool DeviceDescriptorType2Read::run(unsigned short individualAddress)
{
    setIndividualAddress(individualAddress);
    return Service::run();
}

bool DeviceDescriptorType2Read::runImpl()
{
    knx::DeviceDescriptorType2_Response_Formatter descriptor;
    // Fills the formatter before any output is touched, so an exception from here leaves all
    // outputs as they were.
    detail::readDeviceDescriptor(*this, 2, descriptor, "Invalid A_DeviceDescriptorType2_Response telegram.");
    setProperty(keys::Manufacturer_Out, descriptor.getManufacturer());
    setProperty(keys::ApplicationId_Out, descriptor.getApplicationId());
    setProperty(keys::ApplicationVersion_Out, descriptor.getApplicationVersion());
    setProperty(keys::ManagementProfile_Out, descriptor.getManagementProfile());
    // Runs over channels 0 to 3; a change to ChannelCount needs matching entries in both key
    // tables.
    for (int channel = 0; channel < ChannelCount; ++channel) {
        setProperty(*ChannelCodeKeys[channel], descriptor.getChannelCode(channel));
        setProperty(*ChannelCountKeys[channel], descriptor.getChannelCount(channel));
    }
    return true;
}

unsigned short DeviceDescriptorType2Read_Out::getManufacturer() const
{
    return value<unsigned short>(keys::Manufacturer_Out);
}

unsigned short DeviceDescriptorType2Read_Out::getApplicationId() const
{
    return value<unsigned short>(keys::ApplicationId_Out);
}

unsigned char DeviceDescriptorType2Read_Out::getApplicationVersion() const
{
    return value<unsigned char>(keys::ApplicationVersion_Out);
}

unsigned char DeviceDescriptorType2Read_Out::getManagementProfile() const
{
    return value<unsigned char>(keys::ManagementProfile_Out);
}

unsigned short DeviceDescriptorType2Read_Out::getChannelCodeA() const
{
    return value<unsigned short>(keys::ChannelCodeA_Out);
}

unsigned short DeviceDescriptorType2Read_Out::getChannelCodeB() const
{
    return value<unsigned short>(keys::ChannelCodeB_Out);
}

unsigned short DeviceDescriptorType2Read_Out::getChannelCodeC() const
{
    return value<unsigned short>(keys::ChannelCodeC_Out);
}

unsigned short DeviceDescriptorType2Read_Out::getChannelCodeD() const
{
    return value<unsigned short>(keys::ChannelCodeD_Out);
}

unsigned char DeviceDescriptorType2Read_Out::getChannelCountA() const
{
    return value<unsigned char>(keys::ChannelCountA_Out);
}

unsigned char DeviceDescriptorType2Read_Out::getChannelCountB() const
{
    return value<unsigned char>(keys::ChannelCountB_Out);
}

unsigned char DeviceDescriptorType2Read_Out::getChannelCountC() const
{
    return value<unsigned char>(keys::ChannelCountC_Out);
}

unsigned char DeviceDescriptorType2Read_Out::getChannelCountD() const
{
    return value<unsigned char>(keys::ChannelCountD_Out);
}

} // namespace services
} // namespace zadode
