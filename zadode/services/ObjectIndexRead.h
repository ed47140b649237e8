#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

#include <vector>

namespace zadode {
namespace services {

// Reads the object indexes of the instances of an interface object type:
// one NetworkParameterReadDevice of property 29 with the test info (start
// instance, number of instances) on the same service port.
class ObjectIndexRead : public ServiceDefaults<ObjectIndexRead, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "ObjectIndexRead"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned short objectType, unsigned char startInstance,
        unsigned char numberOfInstances);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a ObjectIndexRead.
class ObjectIndexRead_Out : public ServiceOutputs {
public:
    explicit ObjectIndexRead_Out(ObjectIndexRead& service)
        : ServiceOutputs(service)
    {
    }

    unsigned short getObjectType() const;
    unsigned char getStartInstance() const;
    unsigned char getNumberOfInstances() const;
    const std::vector<unsigned char>& getObjectIndexes() const;
};

} // namespace services
} // namespace zadode
