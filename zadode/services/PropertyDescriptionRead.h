#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

namespace zadode {
namespace services {

// Reads the description of one property of a device: one
// A_PropertyDescription_Read, answered by A_PropertyDescription_Response.
class PropertyDescriptionRead : public ServiceDefaults<PropertyDescriptionRead, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "PropertyDescriptionRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
        unsigned char propertyIndex);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a PropertyDescriptionRead.
class PropertyDescriptionRead_Out : public ServiceOutputs {
public:
    explicit PropertyDescriptionRead_Out(PropertyDescriptionRead& service)
        : ServiceOutputs(service)
    {
    }

    unsigned char getObjectIndex() const;
    unsigned char getPropertyId() const;
    unsigned char getPropertyIndex() const;
    unsigned char getType() const;
    unsigned char getReadLevel() const;
    unsigned char getWriteLevel() const;
    bool getWriteEnabled() const;
    unsigned short getMaxNumberOfElements() const;
};

} // namespace services
} // namespace zadode
