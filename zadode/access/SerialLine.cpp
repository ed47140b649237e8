/*
 * Drives a serial device through a non-blocking descriptor, with poll doing the waiting in both
 * directions. open configures the line and creates a pipe beside it; read watches the device and
 * that pipe together, so wake, called from another thread, ends even a read that has no time
 * limit. write waits only when the device takes no more octets. The three descriptors are the
 * whole state, with -1 marking a closed one.
 */
#include "zadode/access/SerialLine.h"

#include <Poco/Exception.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zadode {
namespace access {

namespace {
const std::size_t kReadChunk = 512;
// A write that finds no room on the line for this long fails: at 19200 baud
// the longest FT1.2 frame takes about 150 ms.
const int kWriteStallLimit = 2000;

// A pseudo-terminal has no parity: its driver drops PARENB, and once the
// line has been configured it refuses a request for parity with EINVAL.
bool isPseudoTerminal(int fd) {
  char name[64];
  return ::ttyname_r(fd, name, sizeof name) == 0 && std::strncmp(name, "/dev/pts/", 9) == 0;
}

bool setWithoutParity(int fd, termios tio) {
  tio.c_cflag &= ~static_cast<tcflag_t>(PARENB);
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
}  // namespace

SerialLine::SerialLine() : m_fd(-1), m_wakeRead(-1), m_wakeWrite(-1) {}

SerialLine::~SerialLine() { close(); }

void SerialLine::open(const std::string& device) {
  close();
  // O_NONBLOCK keeps the open from waiting for a carrier, and the loops in write and read rely on
  // it to get EAGAIN instead of blocking.
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Poco::OpenFileException(device, std::strerror(errno));
  termios tio;
  if (::tcgetattr(fd, &tio) != 0) {
    const int err = errno;
    ::close(fd);
    throw Poco::IOException("Not a serial device: " + device, std::strerror(err));
  }
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | PARENB | CLOCAL | CREAD;  // 8 data bits, even parity, 1 stop bit
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  // With at least 1 octet asked for, an idle line does not read as 0 octets, which read takes for
  // a device that has gone.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, B19200);
  ::cfsetospeed(&tio, B19200);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0 && !(errno == EINVAL && isPseudoTerminal(fd) && setWithoutParity(fd, tio))) {
    const int err = errno;
    ::close(fd);
    throw Poco::IOException("Cannot configure serial device: " + device, std::strerror(err));
  }
  ::tcflush(fd, TCIOFLUSH);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    throw Poco::IOException("Cannot create wake-up pipe", std::strerror(err));
  }
  // The members are set only once all steps have succeeded, so a failed open leaves the object
  // closed.
  m_fd = fd;
  m_wakeRead = pipeFds[0];
  m_wakeWrite = pipeFds[1];
}

void SerialLine::close() {
  closeFd(m_fd);
  closeFd(m_wakeRead);
  closeFd(m_wakeWrite);
}

bool SerialLine::isOpen() const { return m_fd >= 0; }

bool SerialLine::write(const unsigned char* data, std::size_t length) {
  if (m_fd < 0) return false;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(m_fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The device does not drain: wait for room, but not for ever.
      pollfd p{m_fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, kWriteStallLimit);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

SerialLine::ReadResult SerialLine::read(std::vector<unsigned char>& out, int timeoutMilliseconds) {
  out.clear();
  if (m_fd < 0) return Gone;
  while (true) {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
    const int r = ::poll(fds, 2, timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Gone;
    }
    if (r == 0) return Quiet;
    // The pipe comes first: when both are ready, Woken is returned and the device's octets stay in
    // the driver for the next call.
    if ((fds[1].revents & POLLIN) != 0) {
      unsigned char drain[64];
      // Emptying the pipe merges several wakes into one Woken; the loop ends because the pipe is
      // non-blocking.
      while (::read(m_wakeRead, drain, sizeof drain) > 0) {
      }
      return Woken;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
    out.resize(kReadChunk);
    // A hang-up is read too, so octets still waiting are delivered before Gone.
    const ssize_t n = ::read(m_fd, out.data(), out.size());
    if (n > 0) {
      out.resize(static_cast<std::size_t>(n));
      return Data;
    }
    out.clear();
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return Gone;  // end of file, EIO or ENXIO: the device went away
  }
}

void SerialLine::wake() {
  if (m_wakeWrite < 0) return;
  const unsigned char one = 1;
  // The octet stays in the pipe, so a wake that comes before the read is not lost; a pipe too full
  // to take it already holds one.
  const ssize_t ignored = ::write(m_wakeWrite, &one, 1);
  (void)ignored;
}

}  // namespace access
}  // namespace zadode
