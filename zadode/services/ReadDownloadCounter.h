#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Reads the download counter of a device: property 30 of the device object,
// as PropertyValueRead does.
class ReadDownloadCounter : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "ReadDownloadCounter"

    ReadDownloadCounter();
    explicit ReadDownloadCounter(std::shared_ptr<ServicePort> servicePort);
    ReadDownloadCounter(const Service& other);
    ReadDownloadCounter(const ReadDownloadCounter& other)
        : ReadDownloadCounter(static_cast<const Service&>(other))
    {
    }
    virtual ~ReadDownloadCounter();

    bool run(unsigned short individualAddress);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a ReadDownloadCounter.
class ReadDownloadCounter_Out {
public:
    explicit ReadDownloadCounter_Out(ReadDownloadCounter& service);
    ~ReadDownloadCounter_Out();

    unsigned short getDownloadCounter() const;

private:
    ReadDownloadCounter& service_;
};

} // namespace services
} // namespace zadode
