/*
 * Asks a device for one object link by way of a function property state read and unpacks the
 * answer into output properties. Inputs travel as properties too: run() stores them,
 * validateInputsImpl() checks them and runImpl() reads them back to build the request.
 * fillOutputs() then decides by the device's return code how much of the answer is published.
 */
#include "services/ReadObjectLink.h"

#include "services/detail/SixteenBitInput.h"
#include "zadode/knx/ObjectLinkFunction.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/services/FunctionPropertyStateRead.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

namespace zadode {
namespace services {

const std::string ReadObjectLink::ServiceTypeLabel = "ReadObjectLink";
const std::string ReadObjectLink::IndividualAddress_In = "input.IndividualAddress";
const std::string ReadObjectLink::ObjectIndex_In = "input.ObjectIndex";
const std::string ReadObjectLink::Handle_In = "input.Handle";
const std::string ReadObjectLink::Iterator_In = "input.Iterator";
const std::string ReadObjectLink::ObjectIndex_Out = "output.ObjectIndex";
const std::string ReadObjectLink::IsSending_Out = "output.IsSending";
const std::string ReadObjectLink::SerialNumber_Out = "output.SerialNumber";
const std::string ReadObjectLink::GroupAddress_Out = "output.GroupAddress";
const std::string ReadObjectLink::Handle_Out = "output.Handle";
const std::string ReadObjectLink::ReturnCode_Out = "output.ReturnCode";

ReadObjectLink::~ReadObjectLink() = default;

// The casts keep each default in its narrow type, as a bare 1 or 0 would be an int.
void ReadObjectLink::setDefaults(Service& service)
{
    // "input.IndividualAddress" is the device base's, with its default.
    service.setProperty(ObjectIndex_In, static_cast<unsigned char>(1));
    service.setProperty(Handle_In, static_cast<unsigned short>(1));
    service.setProperty(Iterator_In, static_cast<unsigned char>(0));
    service.setProperty(ObjectIndex_Out, static_cast<unsigned char>(0));
    service.setProperty(IsSending_Out, false);
    service.setProperty(SerialNumber_Out, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(GroupAddress_Out, static_cast<unsigned short>(0));
    service.setProperty(Handle_Out, static_cast<unsigned short>(0));
    service.setProperty(ReturnCode_Out, static_cast<unsigned char>(0));
}

bool ReadObjectLink::run(
    unsigned short individualAddress, unsigned char objectIndex, unsigned short handle, unsigned char iterator)
{
    ReadObjectLink_In in(*this);
    in.setIndividualAddress(individualAddress);
    in.setObjectIndex(objectIndex);
    in.setHandle(handle);
    in.setIterator(iterator);
    return Service::run();
}

void ReadObjectLink::validateInputsImpl()
{
    DeviceService::validateInputsImpl();
    // Object index 0 is refused, which leaves 1 to 255.
    if (ReadObjectLink_In(*this).getObjectIndex() == 0)
        throw InvalidInputParameterException(ObjectIndex_In);
    detail::nonZeroSixteenBitInput(*this, Handle_In);
}

bool ReadObjectLink::runImpl()
{
    const ReadObjectLink_In in(*this);
    knx::ReadObjectLink_Function request;
    request.setHandle(in.getHandle());
    request.setIterator(in.getIterator());
    std::vector<unsigned char> data;
    // Handle and iterator are packed into the bytes that the read below sends as its data.
    request.write(data);

    // Its own time-out and hop count apply: it does not take over ours.
    FunctionPropertyStateRead read(*this);
    read.run(in.getIndividualAddress(), in.getObjectIndex(), ObjectLinkPropertyId, data);
    fillOutputs(FunctionPropertyStateRead_Out(read));
    return true;
}

void ReadObjectLink::fillOutputs(const FunctionPropertyStateRead_Out& answer)
{
    ReadObjectLink_Out out(*this);
    // Stored before the return code is examined, so a refusal by the device still shows its object
    // index and code.
    out.setObjectIndex(answer.getObjectIndex());
    out.setReturnCode(answer.getReturnCode());
    // A refusal is not an error of the run: runImpl() still returns true. With return code 1, for
    // example, serial number, group address and handle keep their defaults or the values of an
    // earlier run, so callers must look at the return code first.
    if (answer.getReturnCode() != 0)
        return; // no link: the other outputs stay as they are

    knx::ResponseObjectLink_Function link;
    try {
        // Parsed completely before any link output is written, so a malformed answer leaves those
        // outputs untouched, though the return code 0 is already stored.
        link.read(answer.getData());
    } catch (const Poco::Exception&) {
        // Callers get a service exception here instead of the parser's Poco one.
        throw DeviceErrorException("Invalid telegram length");
    }
    out.setIsSending(link.isSendFlagSet());
    out.setSerialNumber(link.getSerialNumber().toVector());
    out.setGroupAddress(link.getGroupAddress());
    out.setHandle(link.getHandle());
}

} // namespace services
} // namespace zadode
