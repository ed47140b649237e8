#pragma once
// Logging helpers for the kit's own threads and send path. A log channel that
// cannot write (missing log directory, full disk) must never end a kit thread
// or turn a successful operation into a failure, so every kit log call goes
// through these and swallows channel failures (one line on stderr, once).
#include <Poco/Message.h>

#include <string>

namespace zadode {
namespace connector {
namespace kitlog {

// True when the named logger would write a message of this priority.
bool enabled(const std::string& logger, Poco::Message::Priority prio) noexcept;

// Writes the message when the logger admits the priority; never throws.
void write(const std::string& logger, Poco::Message::Priority prio, const std::string& text,
           const char* file, int line) noexcept;

}  // namespace kitlog
}  // namespace connector
}  // namespace zadode

#define ZADODE_KIT_LOG(logger, prio, text) \
  ::zadode::connector::kitlog::write((logger), (prio), (text), __FILE__, __LINE__)
