#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"

namespace zadode {
namespace services {

// Reads the download counter of a device: property 30 of the device object,
// as PropertyValueRead does.
class ReadDownloadCounter : public ServiceDefaults<ReadDownloadCounter, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "ReadDownloadCounter"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a ReadDownloadCounter.
class ReadDownloadCounter_Out : public ServiceOutputs {
public:
    explicit ReadDownloadCounter_Out(ReadDownloadCounter& service)
        : ServiceOutputs(service)
    {
    }

    unsigned short getDownloadCounter() const;
};

} // namespace services
} // namespace zadode
