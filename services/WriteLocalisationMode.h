#pragma once
// WriteLocalisationMode: switches the localisation mode of every radio
// device on or off with one broadcast A_NetworkParameter_Write (interface
// object type 18, property 60, one value octet 01 or 00). No answer is
// awaited; the send needs its positive L_Data.con.
//
// Inputs:  "input.Enable"  bool, default false
// Outputs: none
//
//   WriteLocalisationMode mode(servicePort);
//   mode.run(true);          // failures are exceptions (4106, 8196, ...)

#include "services/ServiceView.h"
#include "zadode/services/BroadcastService.h"
#include "zadode/services/ServiceDefaults.h"

namespace zadode {
namespace services {

class WriteLocalisationMode : public ServiceDefaults<WriteLocalisationMode, BroadcastService> {
public:
    static const std::string ServiceTypeLabel; // "WriteLocalisationMode"
    static const std::string Enable_In; // "input.Enable"

    static constexpr unsigned short LocalisationObjectType = 18;
    static constexpr unsigned char LocalisationModePropertyId = 60;

    using ServiceDefaults::ServiceDefaults;
    ~WriteLocalisationMode() override;

    bool run(bool enable);

protected:
    bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

class WriteLocalisationMode_In : public ServiceView {
public:
    explicit WriteLocalisationMode_In(WriteLocalisationMode& service)
        : ServiceView(service)
    {
    }

    void setEnable(bool enable) { store(WriteLocalisationMode::Enable_In, enable); }
    bool getEnable() const { return value<bool>(WriteLocalisationMode::Enable_In); }
};

} // namespace services
} // namespace zadode
