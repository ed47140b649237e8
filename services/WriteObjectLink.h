#pragma once
// WriteObjectLink: adds or deletes one object link of a radio device, an
// A_FunctionPropertyCommand of function property 63 of the interface object
// "input.ObjectIndex", with the payload flags (bit 0 send, bit 1 delete), 00,
// serial number (6), group address (2), handle (2). A delete never sends the
// send flag: "input.IsSending" reads false after it. The return code of the
// device's A_FunctionPropertyState_Response is kept, not judged.
//
// Inputs:  "input.IndividualAddress"  unsigned short, default 0x1101; 0 is refused (8197)
//          "input.ObjectIndex"        unsigned char, default 1; 0 is refused (8197)
//          "input.IsSending"          bool, default false
//          "input.ShouldDeleteLink"   bool, default false
//          "input.SerialNumber"       byte vector, default 6 x 00; not 6 octets is refused (8197)
//          "input.GroupAddress"       unsigned short, default 1; 0 or above 0xFFFF is refused (8197)
//          "input.Handle"             unsigned short, default 1; 0 or above 0xFFFF is refused (8197)
//          checked in this order, for a delete as for an add, before anything is sent
// Outputs: "output.ReturnCode"        unsigned char, default 0
// Failures: no or a negative confirmation, no answer (8196); an answer for
// another object index (8198 "ObjectIndex mismatch"); one without return
// code (8206).
//
//   WriteObjectLink write(servicePort);
//   write.runAddLink(0x1105, objectIndex, isSending, handle, groupAddress, serialNumber);
//   write.runDeleteLink(0x1105, objectIndex, handle, groupAddress, serialNumber);
//   WriteObjectLink_Out(write).getReturnCode();

#include "services/ServiceView.h"
#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"

#include <vector>

namespace zadode {
namespace services {

class WriteObjectLink : public ServiceDefaults<WriteObjectLink, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "WriteObjectLink"
    static const std::string IndividualAddress_In; // "input.IndividualAddress"
    static const std::string ObjectIndex_In; // "input.ObjectIndex"
    static const std::string IsSending_In; // "input.IsSending"
    static const std::string ShouldDeleteLink_In; // "input.ShouldDeleteLink"
    static const std::string SerialNumber_In; // "input.SerialNumber"
    static const std::string GroupAddress_In; // "input.GroupAddress"
    static const std::string Handle_In; // "input.Handle"
    static const std::string ReturnCode_Out; // "output.ReturnCode"

    using ServiceDefaults::ServiceDefaults;
    ~WriteObjectLink() override;

    // The handle comes before the group address.
    bool run(unsigned short individualAddress, unsigned char objectIndex, bool isSending, bool shouldDeleteLink,
        unsigned short handle, unsigned short groupAddress, const std::vector<unsigned char>& serialNumber);
    bool runAddLink(unsigned short individualAddress, unsigned char objectIndex, bool isSending,
        unsigned short handle, unsigned short groupAddress, const std::vector<unsigned char>& serialNumber);
    bool runDeleteLink(unsigned short individualAddress, unsigned char objectIndex, unsigned short handle,
        unsigned short groupAddress, const std::vector<unsigned char>& serialNumber);

protected:
    void validateInputsImpl() override;
    bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

class WriteObjectLink_In : public ServiceView {
public:
    typedef WriteObjectLink S;

    explicit WriteObjectLink_In(WriteObjectLink& service)
        : ServiceView(service)
    {
    }

    void setIndividualAddress(unsigned short address) { store(S::IndividualAddress_In, address); }
    void setObjectIndex(unsigned char objectIndex) { store(S::ObjectIndex_In, objectIndex); }
    void setIsSending(bool sending) { store(S::IsSending_In, sending); }
    void setShouldDeleteLink(bool shouldDelete) { store(S::ShouldDeleteLink_In, shouldDelete); }
    void setSerialNumber(const std::vector<unsigned char>& serialNumber) { store(S::SerialNumber_In, serialNumber); }
    void setGroupAddress(unsigned short groupAddress) { store(S::GroupAddress_In, groupAddress); }
    void setHandle(unsigned short handle) { store(S::Handle_In, handle); }
    unsigned short getIndividualAddress() const { return value<unsigned short>(S::IndividualAddress_In); }
    unsigned char getObjectIndex() const { return value<unsigned char>(S::ObjectIndex_In); }
    bool getIsSending() const { return value<bool>(S::IsSending_In); }
    bool getShouldDeleteLink() const { return value<bool>(S::ShouldDeleteLink_In); }
    const std::vector<unsigned char>& getSerialNumber() const
    {
        return reference<std::vector<unsigned char>>(S::SerialNumber_In);
    }
    unsigned short getGroupAddress() const { return value<unsigned short>(S::GroupAddress_In); }
    unsigned short getHandle() const { return value<unsigned short>(S::Handle_In); }
};

class WriteObjectLink_Out : public ServiceView {
public:
    explicit WriteObjectLink_Out(WriteObjectLink& service)
        : ServiceView(service)
    {
    }

    void setReturnCode(unsigned char returnCode) { store(WriteObjectLink::ReturnCode_Out, returnCode); }
    unsigned char getReturnCode() const { return value<unsigned char>(WriteObjectLink::ReturnCode_Out); }
};

} // namespace services
} // namespace zadode
