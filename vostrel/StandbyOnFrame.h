#pragma once

// The controller's own standby-on frame, sent to a device just heard (and by the heart beat to
// devices that await no answer): a system-broadcast A_NetworkParameter_Write to interface
// object type 50001, property 72, carrying the target's serial number and command 02, with
// KNX RF information that names the local interface as sender.

#include <vector>

namespace sleepmode {

// The 35 cEMI octets of the L_Data.req, built with the kit's cEMI encoder.
std::vector<unsigned char> buildStandbyOnFrame(const std::vector<unsigned char>& localSerialNumber,
                                               unsigned short localIndividualAddress,
                                               const std::vector<unsigned char>& targetSerialNumber);

// The value of the maker's commands: the target serial number (system broadcast only), then
// the command code and four octets (the heart beat carries its time in the first of them).
std::vector<unsigned char> commandValue(const std::vector<unsigned char>& targetSerialNumber,
                                        unsigned char command, unsigned char argument = 0);

// Command codes.
const unsigned char CommandStandbyOff = 0x00;
const unsigned char CommandStandbyOn = 0x02;
const unsigned char CommandWaitForHeartBeat = 0x03;
const unsigned char CommandHeartBeat = 0x04;

}  // namespace sleepmode
