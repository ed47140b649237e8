/*
 * Sends one group value write telegram. The run method stores its arguments as properties and
 * passes control to Service::run; validateInputsImpl and runImpl then work from those properties
 * alone. The bit size decides whether the value goes into the APCI octet or follows it as whole
 * octets.
 */
#include "zadode/services/GroupValueWrite.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string GroupValueWrite::ServiceTypeLabel = "GroupValueWrite";

namespace {

typedef RequestTelegram<knx::apci::GroupValue_Write, knx::Formatter> Request;

// Values of up to six bits ride in the APCI octet.
const int MaxShortBits = 6;
// One octet of the frame's length goes to the APCI.
const std::size_t MaxDataSize = knx::cemi::Frame::MaxLength - 1;

} // namespace

void GroupValueWrite::setDefaults(Service& service)
{
    service.setProperty(keys::GroupAddress_In, static_cast<unsigned short>(0));
    service.setProperty(keys::Data_In, std::vector<unsigned char>());
    service.setProperty(keys::SizeInBits_In, IgnoreSizeInBits);
    service.setProperty(keys::SystemBroadcast_In, false);
}

bool GroupValueWrite::run(
    unsigned short groupAddress, const std::vector<unsigned char>& data, int sizeInBits, bool systemBroadcast)
{
    setProperty(keys::GroupAddress_In, groupAddress);
    setProperty(keys::Data_In, data);
    setProperty(keys::SizeInBits_In, sizeInBits);
    setProperty(keys::SystemBroadcast_In, systemBroadcast);
    return Service::run();
}

void GroupValueWrite::validateInputsImpl()
{
    Service::validateInputsImpl();
    const int sizeInBits = getValue<int>(keys::SizeInBits_In);
    // The marker -1 passes, while 0 and the other negative sizes are refused. There is no upper
    // limit: a size of 7 or more is accepted and sent as whole octets, just like -1.
    if (sizeInBits != IgnoreSizeInBits && sizeInBits < 1)
        throw InvalidInputParameterException(keys::SizeInBits_In);
    const std::size_t size = getReference<std::vector<unsigned char>>(keys::Data_In).size();
    // Even a short value needs one octet, because runImpl reads data[0] without a further check.
    if (size < 1 || size > MaxDataSize)
        throw InvalidInputParameterException(keys::Data_In);
}

bool GroupValueWrite::runImpl()
{
    Request request;
    setTelegramInputs(request);
    const std::vector<unsigned char>& data = getReference<std::vector<unsigned char>>(keys::Data_In);
    const int sizeInBits = getValue<int>(keys::SizeInBits_In);
    // With sizeInBits 4 the mask is (1 << 4) - 1 = 0x0F, so a data[0] of 0x1A is sent as 0x0A.
    // Higher bits and further octets are dropped silently.
    if (sizeInBits >= 1 && sizeInBits <= MaxShortBits)
        request.setApciData(static_cast<unsigned char>(data[0] & ((1u << sizeInBits) - 1))); // value in the APCI octet
    else
        request.setData(data); // the octets follow the APCI octet
    getServicePort().sendRequest(request, DefaultTimeout);
    return true;
}

void GroupValueWrite::setTelegramInputs(knx::cemi::Frame& frame)
{
    // The base goes first so that the address type, flag and destination set below are the ones
    // that remain.
    Service::setTelegramInputs(frame);
    frame.setAddressType(knx::AddressType::GroupAddress);
    frame.setSystemBroadcastFlag(!getValue<bool>(keys::SystemBroadcast_In)); // cleared for a system broadcast
    frame.setDestAddress(getValue<unsigned short>(keys::GroupAddress_In));
}

} // namespace services
} // namespace zadode
