#pragma once

#include "zadode/services/DeviceService.h"

#include <vector>

namespace zadode {
namespace services {

// Reads up to 11 octets of a device's user memory: one A_UserMemory_Read,
// answered by A_UserMemory_Response.
class UserMemoryRead : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "UserMemoryRead"

    UserMemoryRead();
    explicit UserMemoryRead(std::shared_ptr<ServicePort> servicePort);
    UserMemoryRead(const Service& other);
    UserMemoryRead(const UserMemoryRead& other)
        : UserMemoryRead(static_cast<const Service&>(other))
    {
    }
    virtual ~UserMemoryRead();

    bool run(unsigned short individualAddress, unsigned int address, unsigned char number);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a UserMemoryRead.
class UserMemoryRead_Out {
public:
    explicit UserMemoryRead_Out(UserMemoryRead& service);
    ~UserMemoryRead_Out();

    unsigned int getAddress() const;
    unsigned char getNumber() const;
    const std::vector<unsigned char>& getData() const;

private:
    UserMemoryRead& service_;
};

} // namespace services
} // namespace zadode
