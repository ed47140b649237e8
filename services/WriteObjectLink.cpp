/*
 * Adds or deletes an object link by packing the inputs into one function property command. The run
 * variants fill the input properties and enter Service::run(); validateInputsImpl() checks them
 * and runImpl() builds the payload, sends it and copies the return code to this service's output.
 * Inputs stay in the properties between runs, and a delete changes one of them.
 */
#include "services/WriteObjectLink.h"

#include "services/ReadObjectLink.h"
#include "services/detail/SixteenBitInput.h"
#include "zadode/knx/ObjectLinkFunction.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/services/FunctionPropertyCommand.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/detail/AddressServices.h"

namespace zadode {
namespace services {

const std::string WriteObjectLink::ServiceTypeLabel = "WriteObjectLink";
const std::string WriteObjectLink::IndividualAddress_In = "input.IndividualAddress";
const std::string WriteObjectLink::ObjectIndex_In = "input.ObjectIndex";
const std::string WriteObjectLink::IsSending_In = "input.IsSending";
const std::string WriteObjectLink::ShouldDeleteLink_In = "input.ShouldDeleteLink";
const std::string WriteObjectLink::SerialNumber_In = "input.SerialNumber";
const std::string WriteObjectLink::GroupAddress_In = "input.GroupAddress";
const std::string WriteObjectLink::Handle_In = "input.Handle";
const std::string WriteObjectLink::ReturnCode_Out = "output.ReturnCode";

WriteObjectLink::~WriteObjectLink() = default;

void WriteObjectLink::setDefaults(Service& service)
{
    // "input.IndividualAddress" is the device base's, with its default.
    service.setProperty(ObjectIndex_In, static_cast<unsigned char>(1));
    service.setProperty(IsSending_In, false);
    service.setProperty(ShouldDeleteLink_In, false);
    // Six zero octets satisfy the length check, so a run without a serial number is not refused
    // for it.
    service.setProperty(SerialNumber_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(GroupAddress_In, static_cast<unsigned short>(1));
    service.setProperty(Handle_In, static_cast<unsigned short>(1));
    // Makes the output readable before the first run; a 0 read then is no answer from a device.
    service.setProperty(ReturnCode_Out, static_cast<unsigned char>(0));
}

bool WriteObjectLink::run(unsigned short individualAddress, unsigned char objectIndex, bool isSending,
    bool shouldDeleteLink, unsigned short handle, unsigned short groupAddress,
    const std::vector<unsigned char>& serialNumber)
{
    WriteObjectLink_In in(*this);
    in.setIndividualAddress(individualAddress);
    in.setObjectIndex(objectIndex);
    in.setIsSending(isSending);
    in.setShouldDeleteLink(shouldDeleteLink);
    in.setSerialNumber(serialNumber);
    in.setGroupAddress(groupAddress);
    in.setHandle(handle);
    return Service::run();
}

bool WriteObjectLink::runAddLink(unsigned short individualAddress, unsigned char objectIndex, bool isSending,
    unsigned short handle, unsigned short groupAddress, const std::vector<unsigned char>& serialNumber)
{
    return run(individualAddress, objectIndex, isSending, false, handle, groupAddress, serialNumber);
}

bool WriteObjectLink::runDeleteLink(unsigned short individualAddress, unsigned char objectIndex,
    unsigned short handle, unsigned short groupAddress, const std::vector<unsigned char>& serialNumber)
{
    // The serial number, group address and handle are sent and checked for a delete too, so the
    // caller must pass valid ones.
    return run(individualAddress, objectIndex, false, true, handle, groupAddress, serialNumber);
}

void WriteObjectLink::validateInputsImpl()
{
    // The override replaces the base's check, so it has to be called here to keep the individual
    // address checked.
    DeviceService::validateInputsImpl();
    if (WriteObjectLink_In(*this).getObjectIndex() == 0)
        throw InvalidInputParameterException(ObjectIndex_In);
    detail::validateSixByteInput(*this, SerialNumber_In);
    // Called for the check alone, the result is dropped. Once it has passed, the 16-bit getters in
    // runImpl() read a value that fits.
    detail::nonZeroSixteenBitInput(*this, GroupAddress_In);
    detail::nonZeroSixteenBitInput(*this, Handle_In);
}

bool WriteObjectLink::runImpl()
{
    WriteObjectLink_In in(*this);
    const bool shouldDelete = in.getShouldDeleteLink();
    // Must precede the reading of the send flag below, which takes it from the property. The false
    // is stored, so a later run that does not set the input again still sees it.
    if (shouldDelete)
        in.setIsSending(false);

    knx::WriteObjectLink_Function link;
    link.setDeleteFlag(shouldDelete);
    link.setSendFlag(in.getIsSending());
    link.setSerialNumber(knx::SixByteArray(in.getSerialNumber()));
    link.setGroupAddress(in.getGroupAddress());
    link.setHandle(in.getHandle());
    std::vector<unsigned char> data;
    // The flags octet is 01 for a sending add, 00 for an add that does not send and 02 for a
    // delete; the whole payload has 1 + 1 + 6 + 2 + 2 = 12 octets.
    link.write(data);

    FunctionPropertyCommand command(*this);
    command.run(in.getIndividualAddress(), in.getObjectIndex(), ReadObjectLink::ObjectLinkPropertyId, data);
    // Skipped when command.run() throws, so the output then keeps its earlier value.
    WriteObjectLink_Out(*this).setReturnCode(FunctionPropertyCommand_Out(command).getReturnCode());
    return true;
}

} // namespace services
} // namespace zadode
