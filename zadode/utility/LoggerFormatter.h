#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace zadode {
namespace utility {

// Set-up of the root logger's file channel, and the kit's hex formatter.
class LoggerFormatter {
 public:
  LoggerFormatter();

  // Replaces the line pattern (POCO PatternFormatter syntax).
  void setFormat(const std::string& pattern);
  const std::string& getFormat() const;

  // Installs on the root logger a formatting channel of a new file channel
  // for `path` and a pattern formatter with this pattern and local times; the
  // root logger lets go of its previous channel. Properties of the installed
  // channel that are not its own ("rotation", "purgeCount") go on to the file
  // channel. The file opens with the first message.
  void initRootFileLogger(const std::string& path);

  // Two upper-case hexadecimal digits per byte, one blank between bytes;
  // empty for no bytes.
  static std::string toHex(const std::vector<unsigned char>& bytes);
  static std::string toHex(const unsigned char* bytes, std::size_t length);

 private:
  std::string m_pattern;
};

}  // namespace utility
}  // namespace zadode
