#pragma once
// SendLocalisationCommandDevice: sends a localisation command to one radio
// device, an A_NetworkParameter_Write to that device of interface object
// type 18, property 62, with three value octets (PropertyLocalisationCommand
// in zadode/knx/LocalisationFormatters.h): flags (bit 1 disable physical
// action, bit 0 start), channel high, channel low. No answer is awaited; the
// send needs its positive L_Data.con.
//
// Inputs:  "input.IndividualAddress"      unsigned short, default 0x1101; 0 is refused (8197)
//          "input.DisablePhysicalAction"  bool, default false
//          "input.Start"                  bool, default false
//          "input.ChannelNumber"          unsigned short, default 0
// Outputs: none
//
//   SendLocalisationCommandDevice command(servicePort);
//   command.run(0x1105, disablePhysicalAction, start, channel);

#include "services/ServiceView.h"
#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

class SendLocalisationCommandDevice : public ServiceDefaults<SendLocalisationCommandDevice, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "SendLocalisationCommandDevice"
    static const std::string IndividualAddress_In; // "input.IndividualAddress"
    static const std::string DisablePhysicalAction_In; // "input.DisablePhysicalAction"
    static const std::string Start_In; // "input.Start"
    static const std::string ChannelNumber_In; // "input.ChannelNumber"

    static constexpr unsigned char LocalisationCommandPropertyId = 62;

    using ServiceDefaults::ServiceDefaults;
    ~SendLocalisationCommandDevice() override;

    bool run(unsigned short individualAddress, bool disablePhysicalAction, bool start, unsigned short channelNumber);

protected:
    bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

class SendLocalisationCommandDevice_In : public ServiceView {
public:
    typedef SendLocalisationCommandDevice S;

    explicit SendLocalisationCommandDevice_In(SendLocalisationCommandDevice& service)
        : ServiceView(service)
    {
    }

    void setIndividualAddress(unsigned short address) { store(S::IndividualAddress_In, address); }
    void setDisablePhysicalAction(bool disable) { store(S::DisablePhysicalAction_In, disable); }
    void setStart(bool start) { store(S::Start_In, start); }
    void setChannelNumber(unsigned short channel) { store(S::ChannelNumber_In, channel); }
    unsigned short getIndividualAddress() const { return value<unsigned short>(S::IndividualAddress_In); }
    bool getDisablePhysicalAction() const { return value<bool>(S::DisablePhysicalAction_In); }
    bool getStart() const { return value<bool>(S::Start_In); }
    unsigned short getChannelNumber() const { return value<unsigned short>(S::ChannelNumber_In); }
};

} // namespace services
} // namespace zadode
