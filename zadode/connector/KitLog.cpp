/*
 * Writes log messages through Poco loggers, with the throwing path in writeOrThrow and a wrapper
 * that turns its exceptions into a single stderr line per process.
 */
#include "zadode/connector/KitLog.h"

#include <Poco/Logger.h>

#include <atomic>
#include <cstdio>

namespace zadode {
namespace connector {
namespace kitlog {

namespace {
std::atomic<bool> g_failureReported{false};

void reportFailure(const char* what) noexcept {
  // exchange returns the old value, so when several threads fail at once exactly one of them
  // prints.
  if (!g_failureReported.exchange(true)) {
    std::fprintf(stderr, "zadode: a log message could not be written (%s); further failures are not reported\n",
                 what);
  }
}
}  // namespace

bool enabled(const std::string& logger, Poco::Message::Priority prio) noexcept {
  try {
    Poco::Logger& l = Poco::Logger::get(logger);
    // Poco numbers severe priorities lower: level 6 (information) admits an error (3) but not a
    // debug message (7).
    return l.getLevel() >= static_cast<int>(prio) && l.getChannel() != nullptr;
  } catch (...) {
    return false;
  }
}

void writeOrThrow(const std::string& logger, Poco::Message::Priority prio, const std::string& text,
                  const char* file, int line) {
  Poco::Logger& l = Poco::Logger::get(logger);
  // Tested here too, since callers can come without asking enabled first; a logger with no channel
  // skips the message without an error.
  if (l.getLevel() >= static_cast<int>(prio) && l.getChannel() != nullptr) {
    l.log(Poco::Message(logger, text, prio, file, line));
  }
}

void write(const std::string& logger, Poco::Message::Priority prio, const std::string& text, const char* file,
           int line) noexcept {
  try {
    writeOrThrow(logger, prio, text, file, line);
  } catch (const std::exception& e) {
    reportFailure(e.what());
  } catch (...) {
    reportFailure("unknown error");
  }
}

}  // namespace kitlog
}  // namespace connector
}  // namespace zadode
