#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Reads property values of one interface object of a device: one
// A_PropertyValue_Read, answered by A_PropertyValue_Response. An answer with
// another object index, property id or start index is a device error
// (8198); one with no elements a negative response (8206).
class PropertyValueRead : public ServiceDefaults<PropertyValueRead, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "PropertyValueRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
        unsigned char numberOfElements, unsigned short startIndex);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a PropertyValueRead.
class PropertyValueRead_Out : public detail::PropertyValueOutputs {
public:
    explicit PropertyValueRead_Out(PropertyValueRead& service)
        : PropertyValueOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
