#pragma once

// The Java classes the update client bridge raises.
namespace updateclientjni {
const char* const UpdateClientFailedException = "com/mobek/dravolix/dravolixbox/transformation/UpdateClientFailedException";
const char* const UpdateProcessActiveException =
    "com/mobek/dravolix/dravolixbox/transformation/UpdateProcessActiveException";
}  // namespace updateclientjni
