#pragma once

#include "zadode/services/BroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

// Collects the individual addresses of the devices in programming mode: one
// A_IndividualAddress_Read by broadcast, then every A_IndividualAddress_Response
// during the whole wait time, in arrival order, duplicates kept.
class IndividualAddressProgModeRead : public BroadcastService {
public:
    static const std::string ServiceTypeLabel; // "IndividualAddressProgModeRead"

    IndividualAddressProgModeRead();
    explicit IndividualAddressProgModeRead(std::shared_ptr<ServicePort> servicePort);
    IndividualAddressProgModeRead(const Service& other);
    IndividualAddressProgModeRead(const IndividualAddressProgModeRead& other)
        : IndividualAddressProgModeRead(static_cast<const Service&>(other))
    {
    }
    virtual ~IndividualAddressProgModeRead();

    bool run(unsigned int waitTime);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a IndividualAddressProgModeRead.
class IndividualAddressProgModeRead_Out {
public:
    explicit IndividualAddressProgModeRead_Out(IndividualAddressProgModeRead& service);
    ~IndividualAddressProgModeRead_Out();

    const std::vector<unsigned short>& getIndividualAddresses() const;

private:
    IndividualAddressProgModeRead& service_;
};

} // namespace services
} // namespace zadode
