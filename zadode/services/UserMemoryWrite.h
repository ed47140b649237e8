#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Writes up to 11 octets of a device's user memory: one A_UserMemory_Write;
// the device answers with A_UserMemory_Response (devices answer only in
// verify mode, so without it the run ends in a response time-out).
class UserMemoryWrite : public ServiceDefaults<UserMemoryWrite, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "UserMemoryWrite"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned int address, const std::vector<unsigned char>& data);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a UserMemoryWrite.
class UserMemoryWrite_Out : public detail::UserMemoryOutputs {
public:
    explicit UserMemoryWrite_Out(UserMemoryWrite& service)
        : UserMemoryOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
