#ifndef ZADODE_KNX_BROADCASTTYPE_H
#define ZADODE_KNX_BROADCASTTYPE_H

namespace zadode {
namespace knx {

// The cEMI broadcast flag (control field 1, bit 4): 0 marks a KNX RF system
// broadcast, 1 an ordinary broadcast (and every other telegram).
struct BroadcastType
{
    enum Type { SystemBroadcast = 0, Broadcast = 1 };

    // System broadcast for the domain-address services (also by serial
    // number and selective) and the update telegrams; broadcast otherwise.
    static Type getDefaultBroadcastType(unsigned short apci);
};

} // namespace knx
} // namespace zadode

#endif
