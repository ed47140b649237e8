/*
 * Notes the termios a tcsetattr call asks for, under the device path found through /proc/self/fd,
 * and then forwards the call to the next definition in link order. Tests look up the latest record
 * by path and check it with is19200_8E1_raw. Writer and reader share one map, guarded by
 * probeMutex.
 */
#include "support/LineSettingsProbe.h"

#include <climits>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex probeMutex;
std::map<std::string, termios>& applied() {
    static std::map<std::string, termios> byPath;
    return byPath;
}

// readlink adds no terminator, so its return value gives the length; a failure yields an empty
// path.
std::string pathOf(int fd) {
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return std::string();
    return std::string(target, static_cast<std::size_t>(n));
}

using TcsetattrFn = int (*)(int, int, const termios*);

}  // namespace

extern "C" int tcsetattr(int fd, int optionalActions, const termios* t) {
    static TcsetattrFn real = reinterpret_cast<TcsetattrFn>(dlsym(RTLD_NEXT, "tcsetattr"));
    if (t != nullptr) {
        std::string path = pathOf(fd);
        std::lock_guard<std::mutex> lock(probeMutex);
        // Stored before the real call, so the record shows what was requested even if the driver
        // refuses or alters it.
        applied()[path] = *t;
    }
    return real(fd, optionalActions, t);
}

namespace simtest {

std::optional<termios> lastLineSettings(const std::string& path) {
    std::lock_guard<std::mutex> lock(probeMutex);
    auto it = applied().find(path);
    if (it == applied().end()) return std::nullopt;
    return it->second;
}

// All checks run, so why names all differences at once and is emptied on success.
bool is19200_8E1_raw(const termios& t, std::string* why) {
    std::string out;
    if (cfgetispeed(&t) != B19200 || cfgetospeed(&t) != B19200) out += "speed not 19200; ";
    if ((t.c_cflag & CSIZE) != CS8) out += "not 8 data bits; ";
    if (!(t.c_cflag & PARENB)) out += "no parity; ";
    if (t.c_cflag & PARODD) out += "odd parity; ";
    if (t.c_cflag & CSTOPB) out += "2 stop bits; ";
    if (!(t.c_cflag & CREAD)) out += "receiver off; ";
    if (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) out += "not raw (local modes); ";
    if (t.c_oflag & OPOST) out += "output processing on; ";
    if (t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP)) out += "input translation on; ";
    if (why) *why = out;
    return out.empty();
}

}  // namespace simtest
