#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Reads whether a device is in programming mode: property 54 of the device
// object (one element from index 1), as PropertyValueRead does.
class ReadProgMode : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "ReadProgMode"

    ReadProgMode();
    explicit ReadProgMode(std::shared_ptr<ServicePort> servicePort);
    ReadProgMode(const Service& other);
    ReadProgMode(const ReadProgMode& other)
        : ReadProgMode(static_cast<const Service&>(other))
    {
    }
    virtual ~ReadProgMode();

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a ReadProgMode.
class ReadProgMode_Out {
public:
    explicit ReadProgMode_Out(ReadProgMode& service);
    ~ReadProgMode_Out();

    bool isProgModeEnabled() const;

private:
    ReadProgMode& service_;
};

} // namespace services
} // namespace zadode
