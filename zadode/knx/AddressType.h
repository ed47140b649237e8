#ifndef ZADODE_KNX_ADDRESSTYPE_H
#define ZADODE_KNX_ADDRESSTYPE_H

namespace zadode {
namespace knx {

// Destination address type (cEMI control field 2, bit 7).
struct AddressType
{
    enum Type { IndividualAddress = 0, GroupAddress = 1 };

    // The address type a telegram of this service normally has: group for the
    // group value, individual address, serial-number, domain-address and
    // update services; individual for the point-to-point management services.
    static Type getDefaultAddressType(unsigned short apci);
};

} // namespace knx
} // namespace zadode

#endif
