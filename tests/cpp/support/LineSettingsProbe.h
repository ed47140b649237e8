#pragma once
// Observes the line settings the library applies to a serial device.
//
// A pty cannot show parity (its driver forces CS8 and clears PARENB), so
// the test binary that links this file interposes tcsetattr: every call is
// recorded by the device path of its descriptor and then passed on to the
// C library unchanged.

#include <optional>
#include <string>
#include <termios.h>

namespace simtest {

// The termios most recently applied to the device at path, if any.
std::optional<termios> lastLineSettings(const std::string& path);

// True when t is 19200 baud both ways, 8 data bits, even parity, 1 stop bit
// and raw (no canonical mode, echo, signals or output processing); otherwise
// false with what differs in why.
bool is19200_8E1_raw(const termios& t, std::string* why = nullptr);

}  // namespace simtest
