#pragma once
// ReadObjectLink: reads one object link of a radio device, an
// A_FunctionPropertyState_Read of function property 63 of the interface
// object "input.ObjectIndex", with the payload 00, handle (2), iterator.
// The device's A_FunctionPropertyState_Response (within the kit's 1000 ms)
// carries a return code and, for return code 0, the link: flags (bit 0 the
// send flag), serial number (6), group address (2), handle (2).
//
// Inputs:  "input.IndividualAddress"  unsigned short, default 0x1101; 0 is refused (8197)
//          "input.ObjectIndex"        unsigned char, default 1; 0 is refused (8197)
//          "input.Handle"             unsigned short, default 1; 0 or above 0xFFFF is refused (8197)
//          "input.Iterator"           unsigned char, default 0 (sent unchanged)
// Outputs: "output.ObjectIndex"       unsigned char, default 0: the answer's object index
//          "output.ReturnCode"        unsigned char, default 0: not judged; not 0 is no failure
//          "output.IsSending"         bool, default false             } only written when
//          "output.SerialNumber"      byte vector, default 6 x 00     } the return code is 0;
//          "output.GroupAddress"      unsigned short, default 0       } otherwise they keep
//          "output.Handle"            unsigned short, default 0       } their earlier values
// Failures: no or a negative confirmation, no answer (8196); an answer for
// another object index (8198 "ObjectIndex mismatch"); an answer without
// return code (8206); return code 0 with fewer than 11 data octets
// (8198 "Invalid telegram length", "output.ReturnCode" already written).
//
//   ReadObjectLink read(servicePort);
//   read.run(0x1105, objectIndex, handle, iterator);
//   ReadObjectLink_Out out(read);      // getReturnCode(), getSerialNumber() ...

#include "services/ServiceView.h"
#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"

#include <vector>

namespace zadode {
namespace services {

class FunctionPropertyStateRead_Out;

class ReadObjectLink : public ServiceDefaults<ReadObjectLink, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "ReadObjectLink"
    static const std::string IndividualAddress_In; // "input.IndividualAddress"
    static const std::string ObjectIndex_In; // "input.ObjectIndex"
    static const std::string Handle_In; // "input.Handle"
    static const std::string Iterator_In; // "input.Iterator"
    static const std::string ObjectIndex_Out; // "output.ObjectIndex"
    static const std::string IsSending_Out; // "output.IsSending"
    static const std::string SerialNumber_Out; // "output.SerialNumber"
    static const std::string GroupAddress_Out; // "output.GroupAddress"
    static const std::string Handle_Out; // "output.Handle"
    static const std::string ReturnCode_Out; // "output.ReturnCode"

    // The function property of the object links.
    static constexpr unsigned char ObjectLinkPropertyId = 63;

    using ServiceDefaults::ServiceDefaults;
    ~ReadObjectLink() override;

    bool run(unsigned short individualAddress, unsigned char objectIndex, unsigned short handle,
        unsigned char iterator);

    // Copies the kit service's answer into the outputs.
    void fillOutputs(const FunctionPropertyStateRead_Out& answer);

protected:
    void validateInputsImpl() override;
    bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

class ReadObjectLink_In : public ServiceView {
public:
    typedef ReadObjectLink S;

    explicit ReadObjectLink_In(ReadObjectLink& service)
        : ServiceView(service)
    {
    }

    void setIndividualAddress(unsigned short address) { store(S::IndividualAddress_In, address); }
    void setObjectIndex(unsigned char objectIndex) { store(S::ObjectIndex_In, objectIndex); }
    void setHandle(unsigned short handle) { store(S::Handle_In, handle); }
    void setIterator(unsigned char iterator) { store(S::Iterator_In, iterator); }
    unsigned short getIndividualAddress() const { return value<unsigned short>(S::IndividualAddress_In); }
    unsigned char getObjectIndex() const { return value<unsigned char>(S::ObjectIndex_In); }
    unsigned short getHandle() const { return value<unsigned short>(S::Handle_In); }
    unsigned char getIterator() const { return value<unsigned char>(S::Iterator_In); }
};

class ReadObjectLink_Out : public ServiceView {
public:
    typedef ReadObjectLink S;

    explicit ReadObjectLink_Out(ReadObjectLink& service)
        : ServiceView(service)
    {
    }

    void setObjectIndex(unsigned char objectIndex) { store(S::ObjectIndex_Out, objectIndex); }
    void setIsSending(bool sending) { store(S::IsSending_Out, sending); }
    void setSerialNumber(const std::vector<unsigned char>& serialNumber) { store(S::SerialNumber_Out, serialNumber); }
    void setGroupAddress(unsigned short groupAddress) { store(S::GroupAddress_Out, groupAddress); }
    void setHandle(unsigned short handle) { store(S::Handle_Out, handle); }
    void setReturnCode(unsigned char returnCode) { store(S::ReturnCode_Out, returnCode); }
    unsigned char getObjectIndex() const { return value<unsigned char>(S::ObjectIndex_Out); }
    bool getIsSending() const { return value<bool>(S::IsSending_Out); }
    const std::vector<unsigned char>& getSerialNumber() const
    {
        return reference<std::vector<unsigned char>>(S::SerialNumber_Out);
    }
    unsigned short getGroupAddress() const { return value<unsigned short>(S::GroupAddress_Out); }
    unsigned short getHandle() const { return value<unsigned short>(S::Handle_Out); }
    unsigned char getReturnCode() const { return value<unsigned char>(S::ReturnCode_Out); }
};

} // namespace services
} // namespace zadode
