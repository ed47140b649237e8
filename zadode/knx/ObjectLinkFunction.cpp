/*
 * Registers the object link fields in wire order. The shared base holds the fields but leaves
 * registration to the derived constructors, since the write command puts a reserved octet between
 * flags and serial number and the answer does not.
 */
#include "zadode/knx/ObjectLinkFunction.h"

namespace zadode {
namespace knx {

AbstractObjectLinkFunction::AbstractObjectLinkFunction() = default;
AbstractObjectLinkFunction::~AbstractObjectLinkFunction() = default;

void AbstractObjectLinkFunction::setFlag(unsigned char mask, bool on)
{
    // Changes only the bits in mask: flags 0x01 with mask 0x02 become 0x03 when on, and stay 0x01
    // when off.
    flags_.set(on ? static_cast<unsigned char>(flags_.get() | mask) : static_cast<unsigned char>(flags_.get() & ~mask));
}

ResponseObjectLink_Function::ResponseObjectLink_Function()
{
    addFormatter(&flags_);
    addFormatter(&serialNumber_);
    addFormatter(&groupAddress_);
    addFormatter(&handle_);
}

ResponseObjectLink_Function::~ResponseObjectLink_Function() = default;

WriteObjectLink_Function::WriteObjectLink_Function()
{
    addFormatter(&flags_);
    addFormatter(&reserved_);
    addFormatter(&serialNumber_);
    addFormatter(&groupAddress_);
    addFormatter(&handle_);
}

WriteObjectLink_Function::~WriteObjectLink_Function() = default;

ReadObjectLink_Function::ReadObjectLink_Function()
{
    addFormatter(&reserved_);
    addFormatter(&handle_);
    addFormatter(&iterator_);
}

ReadObjectLink_Function::~ReadObjectLink_Function() = default;

} // namespace knx
} // namespace zadode
