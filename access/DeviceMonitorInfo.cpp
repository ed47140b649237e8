/*
 * Writes a device record as text, turning the two-bit signal fields into words.
 */
#include "access/DeviceMonitorInfo.h"

namespace zadode {
namespace access {

namespace {
const char* signalStrengthToString(int strength) {
    switch (strength) {
        case 0: return "Void";
        case 1: return "Weak";
        case 2: return "Medium";
        case 3: return "Strong";
        default: return "Invalid";
    }
}
}  // namespace

std::ostream& DeviceMonitorInfo::toStream(std::ostream& os) const {
    os << "L_Data_Ind: " << indCount << "\n";
    // An octet of 0 counts as no RF information, so only the count is printed. Example: 0x0E gives
    // Strong, Void, Ok and Bidirectional, in the order of the lines below.
    if (rfInfo != 0) {
        os << "Signal Strength: " << signalStrengthToString(getSignalStrength()) << "\n";
        os << "Rf Interface Signal Strength: " << signalStrengthToString(getRfIntSignalStrength()) << "\n";
        os << "Battery Status: " << (getBatteryStatus() ? "Ok" : "Weak") << "\n";
        os << "Transmitter Type: " << (getRfTransmitterType() ? "Unidirectional" : "Bidirectional") << "\n";
    }
    return os;
}

}  // namespace access
}  // namespace zadode
