/*
 * Runs the simulator as a child process and talks to it over two pipes, one JSON line out and one
 * JSON line back per command. The constructor forks, then waits for a first line that names the
 * pty to open. The public commands build a JSON object and pass through call and tryCall, which
 * write the line and let readLine collect the answer. Answers are matched to commands by order
 * alone and nothing locks, so one object serves one thread at a time. A refused command, a dead
 * child or a time-out surfaces as SimError.
 */
#include "support/SimTransceiver.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Parser.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VOSTREL_SIMULATOR
// A relative path, so without a definition from the build the tests must run from the directory
// that holds tests/.
#define VOSTREL_SIMULATOR "tests/sim/knxrf_sim.py"
#endif

namespace simtest {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string stringify(const Poco::JSON::Object& o) {
    std::ostringstream os;
    o.stringify(os);
    return os.str();
}

// The first five fields must be present, since getValue throws on a missing key; the others keep
// the defaults of SimFrame when the record has none.
SimFrame toFrame(const Poco::JSON::Object::Ptr& o) {
    SimFrame f;
    f.seq = o->getValue<std::size_t>("seq");
    f.t = o->getValue<double>("t");
    f.dir = o->getValue<std::string>("dir");
    f.kind = o->getValue<std::string>("kind");
    f.bytes = hexBytes(o->getValue<std::string>("bytes"));
    if (o->has("cemi")) f.cemi = hexBytes(o->getValue<std::string>("cemi"));
    if (o->has("ctrl")) f.ctrl = o->getValue<int>("ctrl");
    if (o->has("repeat")) f.repeat = o->getValue<bool>("repeat");
    if (o->has("acked")) f.acked = o->getValue<bool>("acked");
    if (o->has("attempt")) f.attempt = o->getValue<int>("attempt");
    return f;
}

std::vector<SimFrame> toFrames(const Poco::JSON::Object::Ptr& reply) {
    std::vector<SimFrame> out;
    Poco::JSON::Array::Ptr list = reply->getArray("frames");
    // getArray gives a null pointer when the answer has no such array, which then counts as an
    // empty list.
    for (std::size_t i = 0; list && i < list->size(); ++i) out.push_back(toFrame(list->getObject(i)));
    return out;
}

// Empty filters are left out of the command instead of being sent as empty strings, so they do not
// restrict the search; since is sent even when it is 0.
Poco::JSON::Object selector(const char* cmd, const std::string& dir, const std::string& kind,
                            const std::string& match, std::size_t since) {
    Poco::JSON::Object o;
    o.set("cmd", cmd);
    if (!dir.empty()) o.set("dir", dir);
    if (!kind.empty()) o.set("kind", kind);
    if (!match.empty()) o.set("match", match);
    o.set("since", since);
    return o;
}

Poco::JSON::Object propertyCommand(const char* cmd, int iot, int pid, int inst) {
    Poco::JSON::Object o;
    o.set("cmd", cmd);
    o.set("iot", iot);
    o.set("inst", inst);
    o.set("pid", pid);
    return o;
}

}  // namespace

// Collects digits in pairs: in "68:0B" the 6 waits in high, the 8 completes 0x68, the colon is
// skipped, and 0 and B give 0x0B. Separators are skipped between the two digits of an octet as
// well, so "6 8" is also 0x68. Empty text gives no bytes.
Bytes hexBytes(const std::string& text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) {
            if (c == ' ' || c == ':' || c == '-' || c == ',') continue;
            throw SimError("not a hex string: " + text);
        }
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    if (high >= 0) throw SimError("odd number of hex digits: " + text);
    return out;
}

std::string hexString(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

SimTransceiver::SimTransceiver() {
    // A simulator that died must fail the test, not kill it on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of programs started elsewhere in the process. An
    // inherited write end would hold the simulator's stdin open after stop has closed its own. The
    // dup2 copies in the child do not carry the flag, so stdin and stdout survive the exec.
    if (pipe2(in, O_CLOEXEC) != 0) throw SimError("pipe failed");
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        throw SimError("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) throw SimError("fork failed");
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        const char* sim = VOSTREL_SIMULATOR;
        execlp("python3", "python3", sim, static_cast<char*>(nullptr));
        // Reached only when the exec failed. _exit leaves the exit handlers and stdio buffers
        // copied from the parent alone, and the parent then sees the end of the pipe as "simulator
        // ended".
        _exit(127);
    }
    // The parent must drop the child's ends: while it held out[1] itself, read would never report
    // the end of the stream after the simulator died.
    close(in[0]);
    close(out[1]);
    toSim_ = in[1];
    fromSim_ = out[0];
    try {
        std::string first = readLine(15.0);
        Poco::JSON::Parser parser;
        slave_ = parser.parse(first).extract<Poco::JSON::Object::Ptr>()->getValue<std::string>("slave");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the child and the
        // pipes are released here.
        stop();
        throw;
    }
}

SimTransceiver::~SimTransceiver() { stop(); }

// Closes stdin first, gives the child 5 seconds to leave by itself, then kills and reaps it. Each
// member goes back to -1 once released, so a second call does nothing.
void SimTransceiver::stop() {
    if (toSim_ >= 0) {
        close(toSim_);  // the simulator exits when its stdin closes
        toSim_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // With WNOHANG, 0 means that the child is still running; its pid or an error ends the
        // loop.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            usleep(5000);
        }
        pid_ = -1;
    }
    if (fromSim_ >= 0) {
        close(fromSim_);
        fromSim_ = -1;
    }
}

// Returns the text before the first newline and leaves what follows in pending_ for the next call.
// The deadline is fixed on entry, so output that trickles in without a newline cannot extend the
// wait.
std::string SimTransceiver::readLine(double timeoutS) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutS);
    for (;;) {
        auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw SimError("simulator did not answer in time");
        pollfd p{fromSim_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        // A poll that timed out goes back to the deadline check above, which throws.
        if (r <= 0) continue;
        char buf[65536];
        ssize_t n = read(fromSim_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw SimError("simulator ended");
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

Poco::JSON::Object::Ptr SimTransceiver::tryCall(const std::string& jsonLine, double timeoutS) {
    std::string line = jsonLine + "\n";
    const char* p = line.data();
    std::size_t left = line.size();
    // A pipe may accept only part of a long line, so the rest is written in further rounds.
    while (left) {
        ssize_t n = write(toSim_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw SimError("cannot write to the simulator");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    Poco::JSON::Parser parser;
    // The 5 extra seconds let the simulator's own time-out answer arrive before this side gives
    // up: a command with 15 seconds is read for up to 20.
    return parser.parse(readLine(timeoutS + 5.0)).extract<Poco::JSON::Object::Ptr>();
}

Poco::JSON::Object::Ptr SimTransceiver::call(const std::string& jsonLine, double timeoutS) {
    Poco::JSON::Object::Ptr reply = tryCall(jsonLine, timeoutS);
    if (!reply->getValue<bool>("ok")) {
        throw SimError("simulator: " + jsonLine + ": " + reply->optValue<std::string>("error", "?"));
    }
    return reply;
}

Poco::JSON::Object::Ptr SimTransceiver::call(const Poco::JSON::Object& command, double timeoutS) {
    return call(stringify(command), timeoutS);
}

std::size_t SimTransceiver::mark() { return call(R"({"cmd":"mark"})")->getValue<std::size_t>("seq"); }

std::vector<SimFrame> SimTransceiver::frames(const std::string& dir, const std::string& kind,
                                             const std::string& match, std::size_t since) {
    return toFrames(call(selector("frames", dir, kind, match, since)));
}

// The time-out goes both into the command, where it bounds the simulator's wait, and to call,
// which stretches the read to match.
std::vector<SimFrame> SimTransceiver::waitFrames(const std::string& dir, const std::string& kind,
                                                 const std::string& match, std::size_t count,
                                                 double timeoutS, std::size_t since) {
    Poco::JSON::Object o = selector("wait", dir, kind, match, since);
    o.set("count", count);
    o.set("timeout", timeoutS);
    return toFrames(call(o, timeoutS));
}

Bytes SimTransceiver::waitHostCemi(const std::string& match, double timeoutS, std::size_t since) {
    Poco::JSON::Object o = selector("wait", "host", "data", match, since);
    o.set("repeats", false);
    o.set("timeout", timeoutS);
    // at(0) throws std::out_of_range if an "ok" answer holds no frame, instead of reading past the
    // end.
    return toFrames(call(o, timeoutS)).at(0).cemi;
}

std::vector<Bytes> SimTransceiver::hostCemi(const std::string& match, std::size_t since) {
    Poco::JSON::Object o = selector("frames", "host", "data", match, since);
    o.set("repeats", false);
    std::vector<Bytes> out;
    for (const SimFrame& f : toFrames(call(o))) out.push_back(f.cemi);
    return out;
}

void SimTransceiver::setProperty(int iot, int pid, const std::string& hex, int inst) {
    Poco::JSON::Object o = propertyCommand("set_prop", iot, pid, inst);
    o.set("value", hex);
    call(o);
}

std::string SimTransceiver::property(int iot, int pid, int inst) {
    Poco::JSON::Object o = propertyCommand("get_prop", iot, pid, inst);
    return call(o)->getValue<std::string>("value");
}

void SimTransceiver::deleteProperty(int iot, int pid, int inst) {
    Poco::JSON::Object o = propertyCommand("del_prop", iot, pid, inst);
    call(o);
}

// The instance is fixed at 1. A negative count leaves the key out, unlike ldataCon and
// withholdAck, which send an explicit null.
void SimTransceiver::failProperty(int iot, int pid, const std::string& op, const std::string& mode,
                                  int error, int count) {
    Poco::JSON::Object o = propertyCommand("fail_prop", iot, pid, 1);
    o.set("op", op);
    o.set("mode", mode);
    o.set("error", error);
    if (count >= 0) o.set("count", count);
    call(o);
}

void SimTransceiver::ldataCon(const std::string& mode, int count, double delayS, const std::string& match) {
    Poco::JSON::Object o;
    o.set("cmd", "ldata_con");
    o.set("mode", mode);
    o.set("delay", delayS);
    if (count >= 0) {
        o.set("count", count);
    } else {
        // An empty Var is written as JSON null, which stands for no limit here; a missing key
        // would leave the choice to the simulator.
        o.set("count", Poco::Dynamic::Var());
    }
    if (!match.empty()) o.set("match", match);
    call(o);
}

void SimTransceiver::ldataConDefault(const std::string& mode, double delayS) {
    Poco::JSON::Object o;
    o.set("cmd", "ldata_con");
    o.set("mode", mode);
    o.set("delay", delayS);
    o.set("default", true);
    call(o);
}

void SimTransceiver::withholdAck(int count, bool process) {
    Poco::JSON::Object o;
    o.set("cmd", "withhold_ack");
    if (count >= 0) {
        o.set("count", count);
    } else {
        o.set("count", Poco::Dynamic::Var());
    }
    o.set("process", process);
    call(o);
}

std::string SimTransceiver::inject(const std::string& cemiHex, int count) {
    Poco::JSON::Object o;
    o.set("cmd", "inject");
    o.set("cemi", cemiHex);
    o.set("count", count);
    return call(o)->getValue<std::string>("cemi");
}

std::string SimTransceiver::inject(const Poco::JSON::Object& fields) {
    // Works on a copy, so the caller's object stays unchanged, and "cmd" is set last so that it
    // overrides a field of that name.
    Poco::JSON::Object o(fields);
    o.set("cmd", "inject");
    return call(o)->getValue<std::string>("cemi");
}

void SimTransceiver::flush(double timeoutS) {
    Poco::JSON::Object o;
    o.set("cmd", "flush");
    o.set("timeout", timeoutS);
    // Passed on as well, so that a flush longer than the default 15 seconds is not cut short by
    // the read.
    call(o, timeoutS);
}

void SimTransceiver::raw(const std::string& hex) {
    Poco::JSON::Object o;
    o.set("cmd", "raw");
    o.set("bytes", hex);
    call(o);
}

void SimTransceiver::closeLine() { call(R"({"cmd":"close_line"})"); }

SimLineSettings SimTransceiver::lineSettings() {
    Poco::JSON::Object::Ptr r = call(R"({"cmd":"termios"})");
    SimLineSettings s;
    s.ispeed = r->getValue<int>("ispeed");
    s.ospeed = r->getValue<int>("ospeed");
    s.dataBits = r->getValue<int>("data_bits");
    s.stopBits = r->getValue<int>("stop_bits");
    s.parity = r->getValue<std::string>("parity");
    s.raw = r->getValue<bool>("raw");
    return s;
}

std::vector<std::string> SimTransceiver::errors() {
    Poco::JSON::Array::Ptr list = call(R"({"cmd":"errors"})")->getArray("errors");
    std::vector<std::string> out;
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        out.push_back(list->getObject(i)->getValue<std::string>("error"));
    }
    return out;
}

void SimTransceiver::writePcap(const std::string& path) {
    Poco::JSON::Object o;
    o.set("cmd", "pcap");
    o.set("path", path);
    call(o);
}

}  // namespace simtest
