#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace zadode {
namespace utility {

// Set-up of the process's log channel, and the kit's hex formatter.
class LoggerFormatter {
 public:
  LoggerFormatter();

  // Replaces the line pattern (POCO PatternFormatter syntax).
  void setFormat(const std::string& pattern);
  const std::string& getFormat() const;

  // Gives every logger the process's one log channel: a formatting channel
  // with a pattern formatter (this pattern, local times) in front of a file
  // channel for `path`. The first call makes the channel and installs it on
  // every logger that exists; loggers made later take it from the root
  // logger. A later call installs nothing and frees nothing (a logger uses
  // its channel without a reference while it logs): it reconfigures that
  // channel in place with this pattern and `path`, and closes its file.
  // Properties of the channel that are not its own ("rotation",
  // "purgeCount") go on to the file channel. The file opens with the first
  // message after a call.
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
