#pragma once

#include <cstdint>
#include <ostream>

namespace zadode {
namespace access {

// What the device monitor knows of one device: the number of L_Data.ind
// frames counted for it and the RF-Info octet of its latest frame that
// carried valid RF information (0 until one arrives).
//
// RF-Info bits: 0 transmitter type (1 unidirectional), 1 battery (1 ok),
// 2-3 received signal strength, 4-5 signal strength of the RF interface
// (0 void, 1 weak, 2 medium, 3 strong), 6-7 not interpreted.
class DeviceMonitorInfo {
public:
    DeviceMonitorInfo() : indCount(0), rfInfo(0) {}
    DeviceMonitorInfo(std::uint32_t count, std::uint8_t info) : indCount(count), rfInfo(info) {}

    std::uint32_t getIndCount() const { return indCount; }
    std::uint8_t getRfInfo() const { return rfInfo; }
    std::uint8_t getRfTransmitterType() const { return rfInfo & 0x01; }
    std::uint8_t getBatteryStatus() const { return (rfInfo >> 1) & 0x01; }
    std::uint8_t getSignalStrength() const { return (rfInfo >> 2) & 0x03; }
    std::uint8_t getRfIntSignalStrength() const { return (rfInfo >> 4) & 0x03; }

    // One more counted frame; the count wraps from 4294967295 to 0.
    void countFrame() { ++indCount; }
    void setRfInfo(std::uint8_t info) { rfInfo = info; }

    // "L_Data_Ind: <count>", and with RF information four more lines naming
    // the signal strengths, the battery and the transmitter type.
    std::ostream& toStream(std::ostream& os) const;

private:
    std::uint32_t indCount;
    std::uint8_t rfInfo;
};

}  // namespace access
}  // namespace zadode
