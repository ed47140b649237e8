/*
 * Fills a telegram object of the kit field by field and lets its encoder write the octets.
 * buildStandbyOnFrame sets the RF information, control fields and addresses, and takes the payload
 * from commandValue. Neither function keeps state between calls.
 */
#include "vostrel/StandbyOnFrame.h"

#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "zadode/knx/Apci.h"
#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/services/Telegrams.h"

#include <Poco/Exception.h>

namespace sleepmode {

namespace {
// The write service is paired with the formatter of the read service, which is why the command
// value goes in through setTestInfo.
typedef zadode::services::RequestTelegram<zadode::knx::apci::NetworkParameter_Write,
                                          zadode::knx::NetworkParameter_Read_Formatter>
    NetworkParameterWrite;

const unsigned char RfInfoType = 0x02;        // additional information: RF medium information
// Counts the octets after the length itself: 1 status + 6 serial number + 1 frame number = 8.
const unsigned char RfInfoLength = 0x08;      // RF-Info, six octets, LFN
const unsigned char RfInfoBatteryGood = 0x02; // bidirectional, battery good, signal bits 0
const unsigned char RfLfn = 0x06;             // link-layer frame number
// Extended frame, do not repeat, system broadcast, low priority, no acknowledge request.
const unsigned char ControlField1 = 0x2C;
// Group destination, hop count 6, extended frame format 0.
const unsigned char ControlField2 = 0xE0;
}  // namespace

// A 6-octet target gives 6 + 1 + 1 + 3 = 11 octets; an empty one gives 5, starting with the
// command.
std::vector<unsigned char> commandValue(const std::vector<unsigned char>& target, unsigned char command,
                                        unsigned char argument) {
    std::vector<unsigned char> value(target);
    value.push_back(command);
    value.push_back(argument);
    value.insert(value.end(), 3, 0x00);
    return value;
}

std::vector<unsigned char> buildStandbyOnFrame(const std::vector<unsigned char>& localSerialNumber,
                                               unsigned short localIndividualAddress,
                                               const std::vector<unsigned char>& targetSerialNumber) {
    // Another size would contradict the fixed RfInfoLength, and the frame number would no longer
    // be found in its place.
    if (localSerialNumber.size() != 6) throw Poco::InvalidArgumentException("local serial number needs 6 octets");
    NetworkParameterWrite frame;
    std::vector<unsigned char> rf;
    rf.push_back(RfInfoType);
    rf.push_back(RfInfoLength);
    rf.push_back(RfInfoBatteryGood);
    rf.insert(rf.end(), localSerialNumber.begin(), localSerialNumber.end());  // sender's serial number
    rf.push_back(RfLfn);
    frame.setAdditionalInfoBuffer(rf);
    frame.setControlField1(ControlField1);
    frame.setControlField2(ControlField2);
    frame.setSrcAddress(localIndividualAddress);
    frame.setDestAddress(0x0000);  // group address 0: broadcast
    frame.setTpci(0x00);           // unnumbered data
    frame.getDataFormatter().setObjectType(StandbyObjectType);
    frame.getDataFormatter().setPropertyId(StandbyPropertyId);
    // The target's size is not checked here, and the frame length depends on it: 12 octets up to
    // the end of the RF information, 7 for control fields, addresses and length, 2 for TPCI and
    // APCI, 3 for object type and property, 11 for this value, 35 in all.
    frame.getDataFormatter().setTestInfo(commandValue(targetSerialNumber, CommandStandbyOn));
    std::vector<unsigned char> bytes;
    frame.write(bytes);
    return bytes;
}

}  // namespace sleepmode
