#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"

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
class UserMemoryWrite_Out {
public:
    explicit UserMemoryWrite_Out(UserMemoryWrite& service);
    ~UserMemoryWrite_Out();

    unsigned int getAddress() const;
    unsigned char getNumber() const;
    const std::vector<unsigned char>& getData() const;

private:
    UserMemoryWrite& service_;
};

} // namespace services
} // namespace zadode
