#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Writes the key of an access level of a device: one A_Key_Write, answered
// by A_Key_Response. The key is never logged.
class KeyWrite : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "KeyWrite"

    KeyWrite();
    explicit KeyWrite(std::shared_ptr<ServicePort> servicePort);
    KeyWrite(const Service& other);
    KeyWrite(const KeyWrite& other)
        : KeyWrite(static_cast<const Service&>(other))
    {
    }
    virtual ~KeyWrite();

    bool run(unsigned short individualAddress, unsigned char level, unsigned int key);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a KeyWrite.
class KeyWrite_Out {
public:
    explicit KeyWrite_Out(KeyWrite& service);
    ~KeyWrite_Out();

    unsigned char getLevel() const;

private:
    KeyWrite& service_;
};

} // namespace services
} // namespace zadode
