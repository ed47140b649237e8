#pragma once

#include <string>

namespace zadode {
namespace services {

// Input and output keys shared by several services. Each key holds one value
// type throughout; the type is noted with the key. They are built when the
// library is loaded: use them at run time, not in static initialisers of
// other files.
namespace keys {

extern const std::string ObjectIndex_In; // unsigned char
extern const std::string PropertyId_In; // unsigned char
extern const std::string NumberOfElements_In; // unsigned char
extern const std::string StartIndex_In; // unsigned short
extern const std::string PropertyIndex_In; // unsigned char
extern const std::string Data_In; // byte vector
extern const std::string Address_In; // unsigned int
extern const std::string Number_In; // unsigned char
extern const std::string ObjectType_In; // unsigned short
extern const std::string TestInfo_In; // byte vector
extern const std::string Value_In; // byte vector
extern const std::string StartInstance_In; // unsigned char
extern const std::string NumberOfInstances_In; // unsigned char
extern const std::string EraseCode_In; // unsigned char
extern const std::string ChannelNumber_In; // unsigned char
extern const std::string Enable_In; // bool
extern const std::string Key_In; // unsigned int, never logged
extern const std::string Level_In; // unsigned char
extern const std::string WaitTime_In; // unsigned int, milliseconds
extern const std::string NewIndividualAddress_In; // unsigned short
extern const std::string CheckOnlyOneDeviceInProgMode_In; // bool
extern const std::string ValidateWriting_In; // bool
extern const std::string SerialNumber_In; // byte vector (6)
extern const std::string DomainAddress_In; // byte vector (6)
extern const std::string Type_In; // unsigned char
extern const std::string StartDomainAddress_In; // byte vector (6)
extern const std::string EndDomainAddress_In; // byte vector (6)
extern const std::string GroupAddress_In; // unsigned short
extern const std::string SizeInBits_In; // int
extern const std::string SystemBroadcast_In; // bool

extern const std::string ObjectIndex_Out; // unsigned char
extern const std::string PropertyId_Out; // unsigned char
extern const std::string NumberOfElements_Out; // unsigned char
extern const std::string StartIndex_Out; // unsigned short
extern const std::string PropertyIndex_Out; // unsigned char
extern const std::string Data_Out; // byte vector
extern const std::string Address_Out; // unsigned int
extern const std::string Number_Out; // unsigned char
extern const std::string ReturnCode_Out; // unsigned char
extern const std::string ObjectType_Out; // unsigned short
extern const std::string TestInfoAndResult_Out; // byte vector
extern const std::string Value_Out; // byte vector
extern const std::string StartInstance_Out; // unsigned char
extern const std::string NumberOfInstances_Out; // unsigned char
extern const std::string ObjectIndexes_Out; // byte vector
extern const std::string Level_Out; // unsigned char
extern const std::string IndividualAddress_Out; // unsigned short
extern const std::string IndividualAddresses_Out; // vector of unsigned short
extern const std::string SerialNumber_Out; // byte vector (6)
extern const std::string DomainAddress_Out; // byte vector (6)
extern const std::string SerialNumbers_Out; // vector of byte vectors
extern const std::string DomainAddresses_Out; // vector of byte vectors
extern const std::string Type_Out; // unsigned char, the property data type
extern const std::string ReadLevel_Out; // unsigned char
extern const std::string WriteLevel_Out; // unsigned char
extern const std::string WriteEnabled_Out; // bool
extern const std::string MaxNumberOfElements_Out; // unsigned short
extern const std::string MaskVersion_Out; // unsigned short
extern const std::string ErrorCode_Out; // unsigned char
extern const std::string ProcessTime_Out; // unsigned short
extern const std::string ProgModeEnabled_Out; // bool
extern const std::string DownloadCounter_Out; // unsigned short
extern const std::string Manufacturer_Out; // unsigned short
extern const std::string ApplicationId_Out; // unsigned short
extern const std::string ApplicationVersion_Out; // unsigned char
extern const std::string ManagementProfile_Out; // unsigned char
extern const std::string ChannelCodeA_Out; // unsigned short
extern const std::string ChannelCodeB_Out; // unsigned short
extern const std::string ChannelCodeC_Out; // unsigned short
extern const std::string ChannelCodeD_Out; // unsigned short
extern const std::string ChannelCountA_Out; // unsigned char
extern const std::string ChannelCountB_Out; // unsigned char
extern const std::string ChannelCountC_Out; // unsigned char
extern const std::string ChannelCountD_Out; // unsigned char

} // namespace keys
} // namespace services
} // namespace zadode
