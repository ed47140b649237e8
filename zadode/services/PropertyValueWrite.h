#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Writes property values of one interface object of a device: one
// A_PropertyValue_Write; the device answers with A_PropertyValue_Response
// carrying what it now holds. The read's answer checks apply, and answered
// data that differ from those written are a device error ("Data mismatch").
class PropertyValueWrite : public ServiceDefaults<PropertyValueWrite, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "PropertyValueWrite"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned char objectIndex, unsigned char propertyId,
        unsigned char numberOfElements, unsigned short startIndex, const std::vector<unsigned char>& data);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a PropertyValueWrite.
class PropertyValueWrite_Out : public detail::PropertyValueOutputs {
public:
    explicit PropertyValueWrite_Out(PropertyValueWrite& service)
        : PropertyValueOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
