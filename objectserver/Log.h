#pragma once
// Log lines of the object server and its store. A line is built only when
// the logger admits its priority, and a channel that fails to write never
// turns a store or server operation into a failure.

#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <string>

namespace zadode {
namespace objectserver {
namespace log {

template <typename... Args>
void warning(Poco::Logger& logger, const std::string& format, const Args&... args)
{
    try
    {
        if (logger.warning())
            logger.warning(Poco::format(format, args...));
    }
    catch (...)
    {
    }
}

template <typename... Args>
void error(Poco::Logger& logger, const std::string& format, const Args&... args)
{
    try
    {
        if (logger.error())
            logger.error(Poco::format(format, args...));
    }
    catch (...)
    {
    }
}

} // namespace log
} // namespace objectserver
} // namespace zadode
