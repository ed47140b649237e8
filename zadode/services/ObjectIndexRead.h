#pragma once

#include "zadode/services/DeviceService.h"

#include <vector>

namespace zadode {
namespace services {

// Reads the object indexes of the instances of an interface object type:
// one NetworkParameterReadDevice of property 29 with the test info (start
// instance, number of instances) on the same service port.
class ObjectIndexRead : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "ObjectIndexRead"

    ObjectIndexRead();
    explicit ObjectIndexRead(std::shared_ptr<ServicePort> servicePort);
    ObjectIndexRead(const Service& other);
    ObjectIndexRead(const ObjectIndexRead& other)
        : ObjectIndexRead(static_cast<const Service&>(other))
    {
    }
    virtual ~ObjectIndexRead();

    bool run(unsigned short individualAddress, unsigned short objectType, unsigned char startInstance,
        unsigned char numberOfInstances);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a ObjectIndexRead.
class ObjectIndexRead_Out {
public:
    explicit ObjectIndexRead_Out(ObjectIndexRead& service);
    ~ObjectIndexRead_Out();

    unsigned short getObjectType() const;
    unsigned char getStartInstance() const;
    unsigned char getNumberOfInstances() const;
    const std::vector<unsigned char>& getObjectIndexes() const;

private:
    ObjectIndexRead& service_;
};

} // namespace services
} // namespace zadode
