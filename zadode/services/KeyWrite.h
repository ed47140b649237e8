#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

namespace zadode {
namespace services {

// Writes the key of an access level of a device: one A_Key_Write, answered
// by A_Key_Response. The key is never logged.
class KeyWrite : public ServiceDefaults<KeyWrite, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "KeyWrite"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned char level, unsigned int key);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a KeyWrite.
class KeyWrite_Out : public detail::LevelOutputs {
public:
    explicit KeyWrite_Out(KeyWrite& service)
        : LevelOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
