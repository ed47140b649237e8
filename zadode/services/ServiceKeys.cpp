/*
 * Defines the property names through which services take shared inputs and hand out shared
 * results. The text before the dot has an effect: joinInputProperties copies keys that begin with
 * "input." into a service built from another one, while "output." keys stay behind. A key given
 * the wrong prefix would therefore be carried over, or lost, without an error.
 */
#include "zadode/services/ServiceKeys.h"

namespace zadode {
namespace services {
namespace keys {

// Inputs and outputs of the same name are separate properties, so storing an answer in
// "output.ObjectIndex" leaves the requested "input.ObjectIndex" as it was.
const std::string ObjectIndex_In = "input.ObjectIndex";
const std::string PropertyId_In = "input.PropertyId";
const std::string NumberOfElements_In = "input.NumberOfElements";
const std::string StartIndex_In = "input.StartIndex";
const std::string PropertyIndex_In = "input.PropertyIndex";
const std::string Data_In = "input.Data";
const std::string Address_In = "input.Address";
const std::string Number_In = "input.Number";
const std::string ObjectType_In = "input.ObjectType";
const std::string TestInfo_In = "input.TestInfo";
const std::string Value_In = "input.Value";
const std::string StartInstance_In = "input.StartInstance";
const std::string NumberOfInstances_In = "input.NumberOfInstances";
const std::string EraseCode_In = "input.EraseCode";
const std::string ChannelNumber_In = "input.ChannelNumber";
const std::string Enable_In = "input.Enable";
// The name alone does not make this value secret. The mark is set per property collection with
// setSecretKey, and joinInputProperties passes it on with the value.
const std::string Key_In = "input.Key";
const std::string Level_In = "input.Level";
// ServicePort::sleep also names this key in the exception for a wait time that is negative or
// above the int range, so the text can reach users in error messages.
const std::string WaitTime_In = "input.WaitTime";
const std::string NewIndividualAddress_In = "input.NewIndividualAddress";
const std::string CheckOnlyOneDeviceInProgMode_In = "input.CheckOnlyOneDeviceInProgMode";
const std::string ValidateWriting_In = "input.ValidateWriting";
const std::string SerialNumber_In = "input.SerialNumber";
const std::string DomainAddress_In = "input.DomainAddress";
// Not to be confused with "service.type", which holds the label of the service class as a string.
const std::string Type_In = "input.Type";
const std::string StartDomainAddress_In = "input.StartDomainAddress";
const std::string EndDomainAddress_In = "input.EndDomainAddress";
const std::string GroupAddress_In = "input.GroupAddress";
const std::string SizeInBits_In = "input.SizeInBits";
const std::string SystemBroadcast_In = "input.SystemBroadcast";
// Results from here on are not joined into a service built from another one; such a service has to
// be given them as inputs.
const std::string ObjectIndex_Out = "output.ObjectIndex";
const std::string PropertyId_Out = "output.PropertyId";
const std::string NumberOfElements_Out = "output.NumberOfElements";
const std::string StartIndex_Out = "output.StartIndex";
const std::string PropertyIndex_Out = "output.PropertyIndex";
const std::string Data_Out = "output.Data";
const std::string Address_Out = "output.Address";
const std::string Number_Out = "output.Number";
const std::string ReturnCode_Out = "output.ReturnCode";
const std::string ObjectType_Out = "output.ObjectType";
const std::string TestInfoAndResult_Out = "output.TestInfoAndResult";
const std::string Value_Out = "output.Value";
const std::string StartInstance_Out = "output.StartInstance";
const std::string NumberOfInstances_Out = "output.NumberOfInstances";
const std::string ObjectIndexes_Out = "output.ObjectIndexes";
const std::string Level_Out = "output.Level";
const std::string IndividualAddress_Out = "output.IndividualAddress";
// The singular and plural keys are different properties with different value types: one address
// above, a list of addresses here. Reading one does not give the other.
const std::string IndividualAddresses_Out = "output.IndividualAddresses";
const std::string SerialNumber_Out = "output.SerialNumber";
const std::string DomainAddress_Out = "output.DomainAddress";
const std::string SerialNumbers_Out = "output.SerialNumbers";
const std::string DomainAddresses_Out = "output.DomainAddresses";
const std::string Type_Out = "output.Type";
const std::string ReadLevel_Out = "output.ReadLevel";
const std::string WriteLevel_Out = "output.WriteLevel";
const std::string WriteEnabled_Out = "output.WriteEnabled";
const std::string MaxNumberOfElements_Out = "output.MaxNumberOfElements";
const std::string MaskVersion_Out = "output.MaskVersion";
// This is the code from the device's answer, apart from "service.error_code", which tells how the
// run went. After a master reset it can be non-zero while "service.error_code" is 0.
const std::string ErrorCode_Out = "output.ErrorCode";
const std::string ProcessTime_Out = "output.ProcessTime";
const std::string ProgModeEnabled_Out = "output.ProgModeEnabled";
const std::string DownloadCounter_Out = "output.DownloadCounter";
const std::string Manufacturer_Out = "output.Manufacturer";
const std::string ApplicationId_Out = "output.ApplicationId";
const std::string ApplicationVersion_Out = "output.ApplicationVersion";
const std::string ManagementProfile_Out = "output.ManagementProfile";
const std::string ChannelCodeA_Out = "output.ChannelCodeA";
const std::string ChannelCodeB_Out = "output.ChannelCodeB";
const std::string ChannelCodeC_Out = "output.ChannelCodeC";
const std::string ChannelCodeD_Out = "output.ChannelCodeD";
// The counts are unsigned char while the channel codes above are unsigned short, so a read copied
// from one group to the other needs its type changed.
const std::string ChannelCountA_Out = "output.ChannelCountA";
const std::string ChannelCountB_Out = "output.ChannelCountB";
const std::string ChannelCountC_Out = "output.ChannelCountC";
const std::string ChannelCountD_Out = "output.ChannelCountD";

} // namespace keys
} // namespace services
} // namespace zadode
