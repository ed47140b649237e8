#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace zadode {
namespace access {

// A serial device in raw mode at 19200 baud, 8 data bits, even parity, one
// stop bit. One thread reads (blocking on the descriptor, woken by wake());
// writers serialise themselves. close() only after the reader has ended.
class SerialLine {
 public:
  enum ReadResult { Data, Woken, Quiet, Gone };

  SerialLine();
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Poco::OpenFileException when the device cannot be opened,
  // Poco::IOException when it is not a serial device.
  void open(const std::string& device);
  void close();
  bool isOpen() const;

  // Writes every byte; false when the line has gone away or stays full.
  bool write(const unsigned char* data, std::size_t length);
  // Waits for bytes (no limit for a negative time-out). Data: `out` holds
  // what was read; Woken: wake() was called; Quiet: the time-out passed;
  // Gone: the device hung up or failed.
  ReadResult read(std::vector<unsigned char>& out, int timeoutMilliseconds);
  void wake();

 private:
  int m_fd;
  int m_wakeRead;
  int m_wakeWrite;
};

}  // namespace access
}  // namespace zadode
