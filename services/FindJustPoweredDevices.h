#pragma once
// FindJustPoweredDevices: every radio device that answers a domain-address
// selective read of type 2 over the whole domain range (00..00 to FF..FF),
// by system broadcast, during the whole wait time. Answers come in arrival
// order, duplicates kept; entry i of the three lists belongs to one answer.
// Signals are on for the run and afterwards as the caller had them.
//
// Inputs:  "input.WaitTime"             unsigned int, milliseconds, default 2500;
//                                       2^31 or more is refused (8197 "input.WaitTime")
// Outputs: "output.DomainAddresses"     std::vector<std::vector<unsigned char>> (6 octets each)
//          "output.IndividualAddresses" std::vector<unsigned short>
//          "output.SerialNumbers"       std::vector<std::vector<unsigned char>> (6 octets each)
//          all empty lists until a run succeeds; a failed run leaves them.
//
//   FindJustPoweredDevices find(servicePort);
//   find.run(waitMs);
//   FindJustPoweredDevices_Out out(find);   // getSerialNumbers() ...

#include "services/ServiceView.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/SystemBroadcastService.h"

#include <vector>

namespace zadode {
namespace services {

class FindJustPoweredDevices : public ServiceDefaults<FindJustPoweredDevices, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "FindJustPoweredDevices"
    static const std::string WaitTime_In; // "input.WaitTime"
    static const std::string DomainAddresses_Out; // "output.DomainAddresses"
    static const std::string IndividualAddresses_Out; // "output.IndividualAddresses"
    static const std::string SerialNumbers_Out; // "output.SerialNumbers"

    static constexpr unsigned int DefaultWaitTime = 2500;

    using ServiceDefaults::ServiceDefaults;
    ~FindJustPoweredDevices() override;

    bool run(unsigned int waitTime);

protected:
    bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

class FindJustPoweredDevices_In : public ServiceView {
public:
    explicit FindJustPoweredDevices_In(FindJustPoweredDevices& service)
        : ServiceView(service)
    {
    }

    void setWaitTime(unsigned int waitTime) { store(FindJustPoweredDevices::WaitTime_In, waitTime); }
    unsigned int getWaitTime() const { return value<unsigned int>(FindJustPoweredDevices::WaitTime_In); }
};

class FindJustPoweredDevices_Out : public ServiceView {
public:
    typedef std::vector<std::vector<unsigned char>> ByteLists;

    explicit FindJustPoweredDevices_Out(FindJustPoweredDevices& service)
        : ServiceView(service)
    {
    }

    void setDomainAddresses(const ByteLists& v) { store(FindJustPoweredDevices::DomainAddresses_Out, v); }
    void setIndividualAddresses(const std::vector<unsigned short>& v)
    {
        store(FindJustPoweredDevices::IndividualAddresses_Out, v);
    }
    void setSerialNumbers(const ByteLists& v) { store(FindJustPoweredDevices::SerialNumbers_Out, v); }

    const ByteLists& getSerialNumbers() const { return reference<ByteLists>(FindJustPoweredDevices::SerialNumbers_Out); }
    const ByteLists& getDomainAddresses() const
    {
        return reference<ByteLists>(FindJustPoweredDevices::DomainAddresses_Out);
    }
    const std::vector<unsigned short>& getIndividualAddresses() const
    {
        return reference<std::vector<unsigned short>>(FindJustPoweredDevices::IndividualAddresses_Out);
    }
};

} // namespace services
} // namespace zadode
