#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Reads up to 11 octets of a device's user memory: one A_UserMemory_Read,
// answered by A_UserMemory_Response.
class UserMemoryRead : public ServiceDefaults<UserMemoryRead, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "UserMemoryRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned int address, unsigned char number);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a UserMemoryRead.
class UserMemoryRead_Out : public detail::UserMemoryOutputs {
public:
    explicit UserMemoryRead_Out(UserMemoryRead& service)
        : UserMemoryOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
