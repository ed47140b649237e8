#pragma once

#include "zadode/knx/ApplicationTelegramScaffold.h"
#include "zadode/knx/GenericTelegram.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/MessageCode.h"

namespace zadode {
namespace services {

// The frames the services send (L_Data.req) and the answers they accept
// (L_Data.ind), each the telegram of one application service.
typedef knx::GenericTelegram<knx::cemi::Frame, knx::cemi::MessageCode::L_Data_Req, false, true> RequestFrame;
typedef knx::GenericTelegram<knx::cemi::Frame, knx::cemi::MessageCode::L_Data_Ind, false, true> IndicationFrame;

template <unsigned short APCI, class DataFormatter>
using RequestTelegram = knx::ApplicationTelegramScaffold<RequestFrame, APCI, DataFormatter>;

template <unsigned short APCI, class DataFormatter>
using ResponseTelegram = knx::ApplicationTelegramScaffold<IndicationFrame, APCI, DataFormatter>;

} // namespace services
} // namespace zadode
