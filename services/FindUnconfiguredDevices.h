#pragma once
// FindUnconfiguredDevices: collects the serial numbers of the devices that
// still carry their medium's default individual address. One
// A_PropertyValue_Read of the serial number (object 0, PID 11, one element,
// start 1) to 0x05FF (KNX RF) or 0x02FF (TP1), then, for the whole wait
// time, every A_PropertyValue_Response L_Data.ind with one element of six
// octets, from any sender, in arrival order, duplicates kept.
//
// On KNX RF the interface's RF domain address is saved, set to six zero
// octets for the search and written back at its end, also when the search
// fails or is cancelled. Save, zeroing, search and restore hold the port's
// RF discovery lock (KnxPort::rfDiscoveryMutex): a second discovery on the
// same port, on whatever service port, waits for the first (a cancel ends
// that wait with 8195), and KnxPort::setRfDomainAddress from another thread
// waits until the restore is done. Signals are on for the run and afterwards
// as the caller had them.
//
// A close or cancel of the service port (a tear-down) also gives up the
// local management exchange under way (KnxPort::GiveUpScope): a request
// still queued for the transmit thread is taken back, and the run fails with
// 8195. The write back after such a stop is queued once and not awaited
// (KnxPort::queueRfDomainAddress), so the transmit thread's pause never holds
// up the stop; the port holds the saved address again at once.
//
// Inputs:  "input.MediumType"     unsigned short, default 16; only 2 or 16 (else 8197)
//          "input.WaitTime"       unsigned int, milliseconds, default 500;
//                                 2^31 or more is refused (8197 "input.WaitTime")
//          both checked before the domain address is touched or anything sent
// Outputs: "output.SerialNumbers" std::vector<std::vector<unsigned char>>, default empty;
//                                 written only by a successful run
//
//   FindUnconfiguredDevices find(servicePort);
//   find.runFindRfDevices(waitMs);
//   FindUnconfiguredDevices_Out(find).getSerialNumbers();

#include "services/ServiceView.h"
#include "zadode/services/ServiceDefaults.h"

#include <vector>

namespace zadode {
namespace services {

class FindUnconfiguredDevices : public ServiceDefaults<FindUnconfiguredDevices, Service> {
public:
    typedef std::vector<std::vector<unsigned char>> ByteLists;

    static const std::string ServiceTypeLabel; // "FindUnconfiguredDevices"
    static const std::string MediumType_In; // "input.MediumType"
    static const std::string WaitTime_In; // "input.WaitTime"
    static const std::string SerialNumbers_Out; // "output.SerialNumbers"

    static constexpr unsigned short MediumTp1 = 2;
    static constexpr unsigned short MediumRf = 16;
    static constexpr unsigned int DefaultWaitTime = 500;

    using ServiceDefaults::ServiceDefaults;
    ~FindUnconfiguredDevices() override;

    bool run(unsigned short mediumType, unsigned int waitTime);
    bool runFindTpDevices(unsigned int waitTime);
    bool runFindRfDevices(unsigned int waitTime);

    // 0x05FF for KNX RF, else 0x02FF.
    unsigned short getMediumSpecifiedIndividualAddress() const;

    // KNX RF only (the others do nothing): keep the port's RF domain
    // address, write six zero octets, write the kept address back.
    void saveLocalDomainAddress();
    void setDefaultLocalDomainAddress();
    void restoreLocalDomainAddress();

    // The receive handler, on the searching thread, with the cEMI bytes of
    // every telegram the port receives during the search.
    void onRxPacket(const std::vector<unsigned char>& cemi);

protected:
    void validateInputsImpl() override;
    bool runImpl() override;
    void findDevices();

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);

    bool isRf() const;

    ByteLists serialNumbers_;
    std::vector<unsigned char> localDomainAddress_;
    // Set once a stop has given up this run's local management exchanges.
    bool givenUp_ = false;
};

class FindUnconfiguredDevices_In : public ServiceView {
public:
    explicit FindUnconfiguredDevices_In(FindUnconfiguredDevices& service)
        : ServiceView(service)
    {
    }

    void setMediumType(unsigned short mediumType) { store(FindUnconfiguredDevices::MediumType_In, mediumType); }
    unsigned short getMediumType() const { return value<unsigned short>(FindUnconfiguredDevices::MediumType_In); }
    void setWaitTime(unsigned int waitTime) { store(FindUnconfiguredDevices::WaitTime_In, waitTime); }
    unsigned int getWaitTime() const { return value<unsigned int>(FindUnconfiguredDevices::WaitTime_In); }
};

class FindUnconfiguredDevices_Out : public ServiceView {
public:
    explicit FindUnconfiguredDevices_Out(FindUnconfiguredDevices& service)
        : ServiceView(service)
    {
    }

    void setSerialNumbers(const FindUnconfiguredDevices::ByteLists& serialNumbers)
    {
        store(FindUnconfiguredDevices::SerialNumbers_Out, serialNumbers);
    }
    const FindUnconfiguredDevices::ByteLists& getSerialNumbers() const
    {
        return reference<FindUnconfiguredDevices::ByteLists>(FindUnconfiguredDevices::SerialNumbers_Out);
    }
};

} // namespace services
} // namespace zadode
