/*
 * Looks a logger up by name and writes to it if it admits the priority and has a channel. `write`
 * wraps `writeOrThrow` and drops its exceptions.
 */
#include "vostrel/LogHelper.h"

namespace vostrel {
namespace log {

bool admits(const std::string& loggerName, Poco::Message::Priority priority) noexcept {
    try {
        Poco::Logger& logger = Poco::Logger::get(loggerName);
        return logger.is(priority) && logger.getChannel();
    } catch (...) {
        // A logger that cannot be looked up counts as closed, so the macro skips building the
        // text.
        return false;
    }
}

void writeOrThrow(const std::string& loggerName, Poco::Message::Priority priority, const std::string& text,
                  const char* file, int line) {
    Poco::Logger& logger = Poco::Logger::get(loggerName);
    // Tested again because these functions can be called without `admits`, and the level may have
    // changed since.
    if (logger.is(priority) && logger.getChannel()) {
        logger.log(Poco::Message(logger.name(), text, priority, file, line));
    }
}

void write(const std::string& loggerName, Poco::Message::Priority priority, const std::string& text,
           const char* file, int line) noexcept {
    try {
        writeOrThrow(loggerName, priority, text, file, line);
    } catch (...) {
        // A log file that cannot be written must not end the caller's thread.
    }
}

}  // namespace log
}  // namespace vostrel
