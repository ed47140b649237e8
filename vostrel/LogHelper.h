#pragma once

// Log calls of the bridge layer. Loggers are looked up by name at each use;
// the text is built only once the logger admits the priority. A log channel
// that cannot write never ends a thread or an operation: `write` swallows
// every failure. The logging set-up and the level switch from Java are the
// only places that let a failed write through (`writeOrThrow`).

#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <string>

namespace vostrel {
namespace log {

// Whether the named logger would write a message of this priority.
bool admits(const std::string& loggerName, Poco::Message::Priority priority) noexcept;

// Hands the text to the named logger with the source position, when the
// logger admits the priority and has a channel. Never throws.
void write(const std::string& loggerName, Poco::Message::Priority priority, const std::string& text,
           const char* file, int line) noexcept;

// As `write`, but a failure of the channel reaches the caller.
void writeOrThrow(const std::string& loggerName, Poco::Message::Priority priority, const std::string& text,
                  const char* file, int line);

}  // namespace log
}  // namespace vostrel

// Builds the text only when the logger admits the priority.
#define VOSTREL_LOG(loggerName, priority, text)                                         \
    do {                                                                                \
        if (::vostrel::log::admits((loggerName), (priority))) {                         \
            try {                                                                       \
                ::vostrel::log::write((loggerName), (priority), (text), __FILE__, __LINE__); \
            } catch (...) {                                                             \
            }                                                                           \
        }                                                                               \
    } while (0)
