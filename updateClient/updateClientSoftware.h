#pragma once
// One exchange of the update protocol: the request goes out as a system
// broadcast (group destination 0x0000, broadcast flag 0); for every
// sub-type but the image block (0x1F, confirmation only) the first valid
// response of any device is parsed into a temporary device record and
// handed to the engine (ICUpdate::setDeviceParams) before run() returns.
// A response counts only with APCI 0x3F7, at least the nine fixed payload
// octets, the request's Update ID base (bits 8..31), the sub-type that
// answers the request's (where the protocol names one; the reset's answer
// may carry any) and, when the engine names the addressed devices,
// one of them as its sender; any other frame is passed over. The service
// neither retries nor applies responses to devices: the engine does both.

#include "updateClient/ICUpdate.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/ServiceOutputs.h"
#include "zadode/services/SystemBroadcastService.h"

#include <memory>
#include <vector>

namespace zadode {
namespace knx {
class UpdateClientSoftwarePayload;
}
namespace services {

class UpdateClientSoftware : public ServiceDefaults<UpdateClientSoftware, SystemBroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "UpdateClientSoftware"
    static const std::string RespErrInd_In;    // "input.RespErrInd"
    static const std::string SubType_In;       // "input.SubType"
    static const std::string UpdateID_In;      // "input.UpdateID"
    static const std::string WaitTime_In;      // "input.WaitTime" (stored, not used)
    static const std::string Data_In;          // "input.Data"
    static const std::string RespErrInd_Out;   // "output.RespErrInd"
    static const std::string SubType_Out;      // "output.SubType"
    static const std::string UpdateID_Out;     // "output.UpdateID"
    static const std::string Data_Out;         // "output.Data"

    explicit UpdateClientSoftware(std::shared_ptr<ServicePort> servicePort);
    explicit UpdateClientSoftware(p_ICUpdateWrapperType updater);
    UpdateClientSoftware(std::shared_ptr<ServicePort> servicePort, p_ICUpdateWrapperType updater);
    UpdateClientSoftware(const Service& other, p_ICUpdateWrapperType updater);
    ~UpdateClientSoftware() override;

    // One exchange; failures arrive as the kit's exceptions (no confirmation,
    // no response within "service.timeout", cancel).
    void run(unsigned int subType, unsigned int updateID, const std::vector<unsigned char>& data,
        unsigned int waitTime);
    // Answers count only from these individual addresses (none: no answer
    // counts). Until it is called, an answer from any sender counts.
    void acceptAnswersFrom(const std::vector<unsigned short>& senders);

protected:
    bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
    void evaluate(const knx::UpdateClientSoftwarePayload& response, unsigned short source);

    p_ICUpdateWrapperType ipCUpdateWrapper;
    std::vector<unsigned short> senders_;
    bool sendersSet_ = false;
};

// Typed access to the inputs.
class UpdateClientSoftware_In {
public:
    explicit UpdateClientSoftware_In(UpdateClientSoftware& service)
        : service_(service)
    {
    }
    UpdateClientSoftware_In(const UpdateClientSoftware_In&) = delete;
    UpdateClientSoftware_In& operator=(const UpdateClientSoftware_In&) = delete;

    void setRespErrInd(unsigned char value);
    unsigned char getRespErrInd() const;
    void setSubType(unsigned int value);
    unsigned int getSubType() const;
    void setUpdateID(const unsigned int& value);
    unsigned int getUpdateID() const;
    void setWaitTime(unsigned int value);
    unsigned int getWaitTime() const;
    void setData(const std::vector<unsigned char>& data);
    const std::vector<unsigned char>& getData() const;

private:
    UpdateClientSoftware& service_;
};

// Typed access to the outputs (no operation of the service writes them).
class UpdateClientSoftware_Out {
public:
    explicit UpdateClientSoftware_Out(UpdateClientSoftware& service)
        : service_(service)
    {
    }
    UpdateClientSoftware_Out(const UpdateClientSoftware_Out&) = delete;
    UpdateClientSoftware_Out& operator=(const UpdateClientSoftware_Out&) = delete;

    void setSubType(unsigned int value);
    unsigned int getSubType() const;
    void setUpdateID(unsigned int value);
    unsigned int getUpdateID() const;
    void setData(const std::vector<unsigned char>& data);
    const std::vector<unsigned char>& getData() const;

private:
    UpdateClientSoftware& service_;
};

} // namespace services
} // namespace zadode
