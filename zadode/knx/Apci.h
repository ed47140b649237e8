#ifndef ZADODE_KNX_APCI_H
#define ZADODE_KNX_APCI_H

namespace zadode {
namespace knx {

// Application-layer service codes (10-bit APCI). For the services whose code
// has only four significant bits, the low six bits of the APCI octet carry
// data (a group value, a count, a descriptor type); their code is given with
// those six bits 0.
namespace apci {

const unsigned short GroupValue_Read = 0x000;
const unsigned short GroupValue_Response = 0x040;
const unsigned short GroupValue_Write = 0x080;
const unsigned short IndividualAddress_Write = 0x0C0;
const unsigned short IndividualAddress_Read = 0x100;
const unsigned short IndividualAddress_Response = 0x140;
const unsigned short ADC_Read = 0x180;
const unsigned short Memory_Read = 0x200;
const unsigned short Memory_Response = 0x240;
const unsigned short Memory_Write = 0x280;
const unsigned short UserMemory_Read = 0x2C0;
const unsigned short UserMemory_Response = 0x2C1;
const unsigned short UserMemory_Write = 0x2C2;
const unsigned short FunctionPropertyCommand = 0x2C7;
const unsigned short FunctionPropertyState_Read = 0x2C8;
const unsigned short FunctionPropertyState_Response = 0x2C9;
const unsigned short DeviceDescriptor_Read = 0x300;
const unsigned short DeviceDescriptor_Response = 0x340;
const unsigned short Restart = 0x380;
const unsigned short Restart_MasterReset = 0x381;
const unsigned short Restart_Response = 0x3A1;
const unsigned short Authorize_Request = 0x3D1;
const unsigned short Authorize_Response = 0x3D2;
const unsigned short Key_Write = 0x3D3;
const unsigned short Key_Response = 0x3D4;
const unsigned short PropertyValue_Read = 0x3D5;
const unsigned short PropertyValue_Response = 0x3D6;
const unsigned short PropertyValue_Write = 0x3D7;
const unsigned short PropertyDescription_Read = 0x3D8;
const unsigned short PropertyDescription_Response = 0x3D9;
const unsigned short NetworkParameter_Read = 0x3DA;
const unsigned short NetworkParameter_Response = 0x3DB;
const unsigned short IndividualAddressSerialNumber_Read = 0x3DC;
const unsigned short IndividualAddressSerialNumber_Response = 0x3DD;
const unsigned short IndividualAddressSerialNumber_Write = 0x3DE;
const unsigned short DomainAddress_Write = 0x3E0;
const unsigned short DomainAddress_Read = 0x3E1;
const unsigned short DomainAddress_Response = 0x3E2;
const unsigned short DomainAddressSelective_Read = 0x3E3;
const unsigned short NetworkParameter_Write = 0x3E4;
const unsigned short DomainAddressSerialNumber_Read = 0x3EC;
const unsigned short DomainAddressSerialNumber_Response = 0x3ED;
const unsigned short DomainAddressSerialNumber_Write = 0x3EE;
const unsigned short UpdateClientSoftware_Write = 0x3F6;
const unsigned short UpdateClientSoftware_Response = 0x3F7;

// Mask of the six data bits in the APCI octet of a four-bit service.
const unsigned short ShortDataMask = 0x03F;

// True for the services whose code has four significant bits and six data
// bits (group values, individual address, ADC read, memory, device
// descriptor). Restart, user memory, function property and the 0x3C0 range
// use all ten bits.
inline bool isShortApci(unsigned short code)
{
    switch (code & 0x3C0) {
    case GroupValue_Read:
    case GroupValue_Response:
    case GroupValue_Write:
    case IndividualAddress_Write:
    case IndividualAddress_Read:
    case IndividualAddress_Response:
    case ADC_Read:
    case Memory_Read:
    case Memory_Response:
    case Memory_Write:
    case DeviceDescriptor_Read:
    case DeviceDescriptor_Response:
        return true;
    default:
        return false;
    }
}

// The service code of a raw 10-bit APCI: the data bits of a four-bit
// service cleared, every other code unchanged.
inline unsigned short serviceOf(unsigned short raw)
{
    raw &= 0x3FF;
    return isShortApci(raw) ? static_cast<unsigned short>(raw & ~ShortDataMask) : raw;
}

} // namespace apci
} // namespace knx
} // namespace zadode

#endif
