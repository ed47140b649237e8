#include "zadode/utility/LoggerFormatter.h"

#include <Poco/AutoPtr.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Mutex.h>
#include <Poco/PatternFormatter.h>

#include <mutex>

namespace zadode {
namespace utility {

namespace {
const char* const kDefaultPattern = "%Y-%m-%d %H:%M:%S.%i [%p] %s: %t";

// The process's one log channel: a pattern formatter in front of a file
// channel. A logger calls its channel without holding a reference, so this
// channel is never replaced or freed; a later set-up changes it in place.
// One mutex makes each message and each change exclusive: POCO's file
// channel opens its file and writes to it under two separate locks, so a
// file closed in between would leave the message without a file, and a
// pattern formatter has no lock of its own.
class ProcessLogChannel : public Poco::FormattingChannel {
 public:
  ProcessLogChannel(const std::string& pattern, const std::string& path)
      : m_formatter(new Poco::PatternFormatter(pattern)), m_file(new Poco::FileChannel(path)) {
    m_formatter->setProperty("times", "local");
    setFormatter(m_formatter);
    setChannel(m_file);
  }

  void log(const Poco::Message& msg) override {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    Poco::FormattingChannel::log(msg);
  }

  void setProperty(const std::string& name, const std::string& value) override {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    Poco::FormattingChannel::setProperty(name, value);
  }

  void close() override {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    Poco::FormattingChannel::close();
  }

  // Takes the pattern and the path; the file closes and the next message
  // opens the file at the path, as after the first set-up.
  void reconfigure(const std::string& pattern, const std::string& path) {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    if (m_formatter->getProperty("pattern") != pattern) m_formatter->setProperty("pattern", pattern);
    m_file->close();
    m_file->setProperty("path", path);
  }

 private:
  Poco::FastMutex m_mutex;
  Poco::AutoPtr<Poco::PatternFormatter> m_formatter;
  Poco::AutoPtr<Poco::FileChannel> m_file;
};

std::mutex g_installMutex;
// Made by the first set-up and never freed: a thread may still log while the
// process ends.
ProcessLogChannel* g_channel = nullptr;
}  // namespace

LoggerFormatter::LoggerFormatter() : m_pattern(kDefaultPattern) {}

void LoggerFormatter::setFormat(const std::string& pattern) { m_pattern = pattern; }

const std::string& LoggerFormatter::getFormat() const { return m_pattern; }

void LoggerFormatter::initRootFileLogger(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_installMutex);
  if (g_channel != nullptr) {
    g_channel->reconfigure(m_pattern, path);
    return;
  }
  g_channel = new ProcessLogChannel(m_pattern, path);
  g_channel->duplicate();  // the process's own share, never released
  // Loggers made before (without a channel) get it now; loggers made later
  // copy it from the root logger or the logger of their name's prefix.
  Poco::Logger::root();
  Poco::Logger::setChannel("", Poco::Channel::Ptr(g_channel, true));
}

std::string LoggerFormatter::toHex(const std::vector<unsigned char>& bytes) {
  return toHex(bytes.data(), bytes.size());
}

std::string LoggerFormatter::toHex(const unsigned char* bytes, std::size_t length) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  if (bytes == nullptr || length == 0) return text;
  text.reserve(length * 3);
  for (std::size_t i = 0; i < length; ++i) {
    if (i > 0) text.push_back(' ');
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace utility
}  // namespace zadode
