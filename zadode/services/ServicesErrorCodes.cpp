/*
 * Translates service error codes to text and back through one table, searched from the top in both
 * directions, so a new code needs just one new row to work both ways.
 */
#include "zadode/services/ServicesErrorCodes.h"

namespace zadode {
namespace services {

const std::string ServicesErrorCodes::Prefix = "ServicesErrorCodes::";
const std::string ServicesErrorCodes::UnknownText = "Unknown ServicesErrorCodes Error Code";

namespace {

struct NamedCode {
    int code;
    const char* name;
};

// A code without a row here still works as a number, but toString gives UnknownText for it and
// fromString cannot find its name.
const NamedCode namedCodes[] = {
    {ServicesErrorCodes::None, "None"},
    {ServicesErrorCodes::ServiceError, "ServiceError"},
    {ServicesErrorCodes::UnknownServiceType, "UnknownServiceType"},
    {ServicesErrorCodes::ServicePortNotSet, "ServicePortNotSet"},
    {ServicesErrorCodes::OperationCancelled, "OperationCancelled"},
    {ServicesErrorCodes::NoResponseFromDevice, "NoResponseFromDevice"},
    {ServicesErrorCodes::InvalidInputParameter, "InvalidInputParameter"},
    {ServicesErrorCodes::DeviceError, "DeviceError"},
    {ServicesErrorCodes::ObjectTypeNotSupported, "ObjectTypeNotSupported"},
    {ServicesErrorCodes::PropertyIdNotSupported, "PropertyIdNotSupported"},
    {ServicesErrorCodes::NoDeviceInProgMode, "NoDeviceInProgMode"},
    {ServicesErrorCodes::MoreDevicesInProgMode, "MoreDevicesInProgMode"},
    {ServicesErrorCodes::WriteIndAddrFailed, "WriteIndAddrFailed"},
    {ServicesErrorCodes::WriteDomainAddrFailed, "WriteDomainAddrFailed"},
    {ServicesErrorCodes::AccessPortNotSet, "AccessPortNotSet"},
};

} // namespace

// For example, 8194 gives "ServicesErrorCodes::ServicePortNotSet".
std::string ServicesErrorCodes::toString(int code)
{
    for (const NamedCode& entry : namedCodes)
        if (entry.code == code)
            return Prefix + entry.name;
    return UnknownText;
}

// The match is exact and needs the prefix: "ServicePortNotSet" alone gives -1. So does
// UnknownText, which means an unknown code does not survive the way to text and back.
int ServicesErrorCodes::fromString(const std::string& text)
{
    for (const NamedCode& entry : namedCodes)
        if (text == Prefix + entry.name)
            return entry.code;
    return -1;
}

} // namespace services
} // namespace zadode
