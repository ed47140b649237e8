#ifndef ZADODE_KNX_CEMI_MESSAGECODE_H
#define ZADODE_KNX_CEMI_MESSAGECODE_H

namespace zadode {
namespace knx {
namespace cemi {

// cEMI message codes of the data link layer.
namespace MessageCode {
const unsigned char L_Data_Req = 0x11;
const unsigned char L_Data_Con = 0x2E;
const unsigned char L_Data_Ind = 0x29;
} // namespace MessageCode

// Type of the KNX RF medium information block in the additional information.
const unsigned char AdditionalInfoType_RfMedium = 0x02;
const unsigned char AdditionalInfoLength_RfMedium = 0x08;

} // namespace cemi
} // namespace knx
} // namespace zadode

#endif
