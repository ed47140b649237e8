/*
 * Sends one localisation command to a single device through NetworkParameterWriteDevice. run()
 * stores its arguments as input properties and enters Service::run(); runImpl() then works only
 * from those properties, so values set through the _In view take the same path. The object type
 * comes from WriteLocalisationMode, the property id from this class.
 */
#include "services/SendLocalisationCommandDevice.h"

#include "services/WriteLocalisationMode.h"
#include "zadode/knx/LocalisationFormatters.h"
#include "zadode/services/NetworkParameterWriteDevice.h"

namespace zadode {
namespace services {

const std::string SendLocalisationCommandDevice::ServiceTypeLabel = "SendLocalisationCommandDevice";
const std::string SendLocalisationCommandDevice::IndividualAddress_In = "input.IndividualAddress";
const std::string SendLocalisationCommandDevice::DisablePhysicalAction_In = "input.DisablePhysicalAction";
const std::string SendLocalisationCommandDevice::Start_In = "input.Start";
const std::string SendLocalisationCommandDevice::ChannelNumber_In = "input.ChannelNumber";

SendLocalisationCommandDevice::~SendLocalisationCommandDevice() = default;

void SendLocalisationCommandDevice::setDefaults(Service& service)
{
    // "input.IndividualAddress" is the device base's, with its default.
    service.setProperty(DisablePhysicalAction_In, false);
    service.setProperty(Start_In, false);
    // The cast gives the default the type that setChannelNumber() stores; a plain 0 is an int.
    service.setProperty(ChannelNumber_In, static_cast<unsigned short>(0));
}

bool SendLocalisationCommandDevice::run(
    unsigned short individualAddress, bool disablePhysicalAction, bool start, unsigned short channelNumber)
{
    SendLocalisationCommandDevice_In in(*this);
    in.setIndividualAddress(individualAddress);
    in.setDisablePhysicalAction(disablePhysicalAction);
    in.setStart(start);
    in.setChannelNumber(channelNumber);
    return Service::run();
}

bool SendLocalisationCommandDevice::runImpl()
{
    NetworkParameterWriteDevice write(*this);
    const SendLocalisationCommandDevice_In in(*this);
    const unsigned short channel = in.getChannelNumber();
    const bool start = in.getStart();
    const bool disablePhysicalAction = in.getDisablePhysicalAction();
    // The argument order is disable, start, channel: true, true and 0x0102 give the octets 03 01
    // 02.
    write.run(getIndividualAddress(), WriteLocalisationMode::LocalisationObjectType, LocalisationCommandPropertyId,
        knx::PropertyLocalisationCommand::buildVector(disablePhysicalAction, start, channel));
    // Reached whenever write.run() does not throw; its own result is dropped, so true adds nothing
    // to the absence of an exception.
    return true;
}

} // namespace services
} // namespace zadode
