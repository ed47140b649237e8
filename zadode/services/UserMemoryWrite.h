#pragma once

#include "zadode/services/DeviceService.h"

#include <vector>

namespace zadode {
namespace services {

// Writes up to 11 octets of a device's user memory: one A_UserMemory_Write;
// the device answers with A_UserMemory_Response (devices answer only in
// verify mode, so without it the run ends in a response time-out).
class UserMemoryWrite : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "UserMemoryWrite"

    UserMemoryWrite();
    explicit UserMemoryWrite(std::shared_ptr<ServicePort> servicePort);
    UserMemoryWrite(const Service& other);
    UserMemoryWrite(const UserMemoryWrite& other)
        : UserMemoryWrite(static_cast<const Service&>(other))
    {
    }
    virtual ~UserMemoryWrite();

    bool run(unsigned short individualAddress, unsigned int address, const std::vector<unsigned char>& data);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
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
