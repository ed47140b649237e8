#pragma once

#include <string>

namespace zadode {
namespace services {

// Names of the service error codes, as they appear in messages to Java.
// 8206 (negative response) has a code but no name.
class ServicesErrorCodes {
public:
    enum Code {
        None = 0,
        ServiceError = 8192,
        UnknownServiceType = 8193,
        ServicePortNotSet = 8194,
        OperationCancelled = 8195,
        NoResponseFromDevice = 8196,
        InvalidInputParameter = 8197,
        DeviceError = 8198,
        ObjectTypeNotSupported = 8199,
        PropertyIdNotSupported = 8200,
        NoDeviceInProgMode = 8201,
        MoreDevicesInProgMode = 8202,
        WriteIndAddrFailed = 8203,
        WriteDomainAddrFailed = 8204,
        AccessPortNotSet = 8205
    };

    // "ServicesErrorCodes::" and the code's name; any code without a name
    // gives "Unknown ServicesErrorCodes Error Code".
    static std::string toString(int code);
    // The inverse of toString for named codes; any other text gives -1.
    static int fromString(const std::string& text);

    static const std::string Prefix;
    static const std::string UnknownText;
};

} // namespace services
} // namespace zadode
