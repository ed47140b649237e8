/*
 * Packs a 20-bit memory address and a four-bit octet count into three octets, and optionally
 * appends data octets.
 */
#include "zadode/knx/UserMemoryFormatters.h"

namespace zadode {
namespace knx {

UserMemory_Read_Formatter::UserMemory_Read_Formatter()
{
    addFormatter(&extensionAndNumber_);
    addFormatter(&address_);
}

UserMemory_Read_Formatter::~UserMemory_Read_Formatter() = default;

unsigned int UserMemory_Read_Formatter::getAddress() const
{
    // Extension octet 0x34 with address word 0x1234 gives 0x30 << 12 | 0x1234 = 0x31234.
    return (static_cast<unsigned int>(extensionAndNumber_.get() & 0xF0) << 12) | address_.get();
}

void UserMemory_Read_Formatter::setAddress(unsigned int address)
{
    // The count in the low nibble is kept, so setAddress and setNumber may come in either order.
    extensionAndNumber_.set(
        static_cast<unsigned char>(((address >> 12) & 0xF0) | (extensionAndNumber_.get() & 0x0F)));
    address_.set(static_cast<unsigned short>(address & 0xFFFF));
}

void UserMemory_Read_Formatter::setNumber(unsigned char number)
{
    extensionAndNumber_.set(static_cast<unsigned char>((extensionAndNumber_.get() & 0xF0) | (number & 0x0F)));
}

UserMemory_Data_Formatter::UserMemory_Data_Formatter()
{
    // The base constructor has already added its two fields, so the data comes last.
    addFormatter(&data_);
}

UserMemory_Data_Formatter::~UserMemory_Data_Formatter() = default;

} // namespace knx
} // namespace zadode
