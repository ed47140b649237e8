#pragma once
// The update engine logs on the root logger; a channel that cannot write
// never ends the update thread (ZADODE_KIT_LOG swallows the failure).

#include "zadode/connector/KitLog.h"

#include <Poco/Message.h>

#define UPDATE_LOG(prio, text) ZADODE_KIT_LOG(std::string(), (prio), (text))
#define UPDATE_LOG_ERROR(text) UPDATE_LOG(Poco::Message::PRIO_ERROR, text)
#define UPDATE_LOG_INFO(text) UPDATE_LOG(Poco::Message::PRIO_INFORMATION, text)

// True when the root logger writes information lines (dumps are built only then).
inline bool updateLogInfoEnabled()
{
    return ::zadode::connector::kitlog::enabled(std::string(), Poco::Message::PRIO_INFORMATION);
}
