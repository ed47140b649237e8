#pragma once
// The library's log writer, for the kit's own threads and send path and for
// the layers above it. A log channel that cannot write (missing log
// directory, full disk) must never end a thread or turn a successful
// operation into a failure, so every log call goes through these and
// swallows channel failures (one line on stderr, once). Only the logging
// set-up itself lets a failure through (`writeOrThrow`).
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

// As `write`, but a failure of the channel reaches the caller.
void writeOrThrow(const std::string& logger, Poco::Message::Priority prio, const std::string& text,
                  const char* file, int line);

}  // namespace kitlog
}  // namespace connector
}  // namespace zadode

// Builds the text only when the logger admits the priority; a text that
// cannot be built is dropped like a failed write.
#define ZADODE_KIT_LOG(logger, prio, text)                                                   \
  do {                                                                                       \
    if (::zadode::connector::kitlog::enabled((logger), (prio))) {                            \
      try {                                                                                  \
        ::zadode::connector::kitlog::write((logger), (prio), (text), __FILE__, __LINE__);    \
      } catch (...) {                                                                        \
      }                                                                                      \
    }                                                                                        \
  } while (0)
