#pragma once
// Log lines of the object server and its store, written through the kit's
// log writer: the text is built only when the logger admits the priority,
// and a channel that fails to write never turns an operation into a failure.

#include "zadode/connector/KitLog.h"

#include <Poco/Format.h>
#include <Poco/Message.h>

#include <string>

namespace zadode {
namespace objectserver {
namespace log {

template <typename... Args>
void write(const std::string& logger, Poco::Message::Priority priority, const std::string& format,
           const Args&... args) noexcept
{
    if (!connector::kitlog::enabled(logger, priority))
        return;
    std::string text;
    try
    {
        text = Poco::format(format, args...);
    }
    catch (...)
    {
        return;
    }
    ZADODE_KIT_LOG(logger, priority, text);
}

template <typename... Args>
void warning(const std::string& logger, const std::string& format, const Args&... args) noexcept
{
    write(logger, Poco::Message::PRIO_WARNING, format, args...);
}

template <typename... Args>
void error(const std::string& logger, const std::string& format, const Args&... args) noexcept
{
    write(logger, Poco::Message::PRIO_ERROR, format, args...);
}

} // namespace log
} // namespace objectserver
} // namespace zadode
