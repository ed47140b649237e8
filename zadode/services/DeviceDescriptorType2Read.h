#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Reads a device's descriptor type 2 (manufacturer, application and
// channels): one A_DeviceDescriptor_Read of type 2, answered by
// A_DeviceDescriptor_Response. The error descriptor type 63 is a negative
// response (8206).
class DeviceDescriptorType2Read : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "DeviceDescriptorType2Read"

    DeviceDescriptorType2Read();
    explicit DeviceDescriptorType2Read(std::shared_ptr<ServicePort> servicePort);
    DeviceDescriptorType2Read(const Service& other);
    DeviceDescriptorType2Read(const DeviceDescriptorType2Read& other)
        : DeviceDescriptorType2Read(static_cast<const Service&>(other))
    {
    }
    virtual ~DeviceDescriptorType2Read();

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a DeviceDescriptorType2Read.
class DeviceDescriptorType2Read_Out {
public:
    explicit DeviceDescriptorType2Read_Out(DeviceDescriptorType2Read& service);
    ~DeviceDescriptorType2Read_Out();

    unsigned short getManufacturer() const;
    unsigned short getApplicationId() const;
    unsigned char getApplicationVersion() const;
    unsigned char getManagementProfile() const;
    unsigned short getChannelCodeA() const;
    unsigned short getChannelCodeB() const;
    unsigned short getChannelCodeC() const;
    unsigned short getChannelCodeD() const;
    unsigned char getChannelCountA() const;
    unsigned char getChannelCountB() const;
    unsigned char getChannelCountC() const;
    unsigned char getChannelCountD() const;

private:
    DeviceDescriptorType2Read& service_;
};

} // namespace services
} // namespace zadode
