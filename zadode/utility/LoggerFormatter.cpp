#include "zadode/utility/LoggerFormatter.h"

#include <Poco/AutoPtr.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/PatternFormatter.h>

namespace zadode {
namespace utility {

namespace {
const char* const kDefaultPattern = "%Y-%m-%d %H:%M:%S.%i [%p] %s: %t";
}

LoggerFormatter::LoggerFormatter() : m_pattern(kDefaultPattern) {}

void LoggerFormatter::setFormat(const std::string& pattern) { m_pattern = pattern; }

const std::string& LoggerFormatter::getFormat() const { return m_pattern; }

void LoggerFormatter::initRootFileLogger(const std::string& path) {
  Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel(path));
  Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter(m_pattern));
  formatter->setProperty("times", "local");
  Poco::AutoPtr<Poco::FormattingChannel> channel(new Poco::FormattingChannel(formatter, file));
  Poco::Logger::root().setChannel(channel);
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
