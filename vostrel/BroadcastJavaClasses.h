/*
 * Gathers the Java exception names in one place, so that the adapters' catch lists and the
 * exported functions name the same classes. The names use slashes between packages, the form that
 * JNI's class lookup expects, and each is joined from the package prefix and the class name at
 * compile time.
 */
#pragma once

// Class paths of the Java exceptions that the broadcast and system-broadcast
// adapters raise, all in the proxies' package.

#define VOSTREL_KNXRF_PACKAGE "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/"

namespace vostrel {
namespace broadcastjni {

// As const pointers at namespace scope these have internal linkage, so several source files can
// include them without clashing at link time.
const char* const BroadcastFailed = VOSTREL_KNXRF_PACKAGE "BroadcastServiceFailedException";
const char* const SystemBroadcastFailed = VOSTREL_KNXRF_PACKAGE "SystemBroadcastServiceFailedException";
const char* const NoDeviceInProgMode = VOSTREL_KNXRF_PACKAGE "NoDeviceInProgModeException";
const char* const MoreDevicesInProgMode = VOSTREL_KNXRF_PACKAGE "MoreDevicesInProgModeException";
const char* const WriteIndAddrFailed = VOSTREL_KNXRF_PACKAGE "WriteIndAddrFailedException";
const char* const WriteDomainAddrFailed = VOSTREL_KNXRF_PACKAGE "WriteDomainAddrFailedException";
const char* const ResponseTimeout = VOSTREL_KNXRF_PACKAGE "ResponseTimeoutException";
const char* const DeviceError = VOSTREL_KNXRF_PACKAGE "DeviceErrorException";
const char* const ObjectTypeNotSupported = VOSTREL_KNXRF_PACKAGE "ObjectTypeNotSupportedException";
const char* const PropertyIdNotSupported = VOSTREL_KNXRF_PACKAGE "PropertyIdNotSupportedException";
const char* const NegativeResponse = VOSTREL_KNXRF_PACKAGE "NegativeResponseException";

}  // namespace broadcastjni
}  // namespace vostrel
