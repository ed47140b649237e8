#pragma once
// Client of the simulated KNX RF transceiver (tests/sim/knxrf_sim.py).
//
// Each fixture object starts its own simulator process on its own pty and
// stops it on destruction, so tests running in parallel share nothing.
// Commands and answers are JSON lines (tests/sim/PROTOCOL.md); every read
// of an answer is bounded, so a stuck simulator fails the test instead of
// hanging it.

#include <Poco/JSON/Object.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

// "68 0B 0B 68", "680b0b68" and "68:0B" all give the same bytes.
Bytes hexBytes(const std::string& text);
// Upper-case octets separated by single spaces, the simulator's own form.
std::string hexString(const Bytes& bytes);

// A command answered with "ok": false, or a simulator that does not answer.
class SimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One recorded frame. dir is "host" (written by the library) or "sim";
// kind is "data", "ack", "fixed", "bad", "garbage", "raw" or "closed".
struct SimFrame {
    std::size_t seq = 0;
    double t = 0;             // seconds since the simulator started
    std::string dir;
    std::string kind;
    Bytes bytes;              // the whole FT1.2 unit as written
    Bytes cemi;               // the cEMI part of a data frame
    int ctrl = -1;            // FT1.2 control field of data and fixed frames
    bool repeat = false;      // host frame taken as a repetition
    bool acked = true;        // host frame acknowledged
    int attempt = 0;          // sim frame: 1 for the first try, 2.. for repeats
};

// The line settings visible on the pty. A pty keeps the speed, the stop
// bits and the local modes, but its driver forces CS8 and clears PARENB,
// so parity is checked with LineSettingsProbe.h instead.
struct SimLineSettings {
    int ispeed = 0;
    int ospeed = 0;
    int dataBits = 0;
    int stopBits = 0;
    std::string parity;
    bool raw = false;
};

class SimTransceiver {
public:
    SimTransceiver();
    ~SimTransceiver();
    SimTransceiver(const SimTransceiver&) = delete;
    SimTransceiver& operator=(const SimTransceiver&) = delete;

    // The slave side of the pty, to open as the serial device.
    const std::string& slavePath() const { return slave_; }

    // Sends one command; throws SimError when the answer is not "ok".
    Poco::JSON::Object::Ptr call(const Poco::JSON::Object& command, double timeoutS = 15.0);
    Poco::JSON::Object::Ptr call(const std::string& jsonLine, double timeoutS = 15.0);
    // Same, but hands back a failed answer instead of throwing.
    Poco::JSON::Object::Ptr tryCall(const std::string& jsonLine, double timeoutS = 15.0);

    // Sequence number of the next record, to wait only for later frames.
    std::size_t mark();
    // Recorded frames, filtered; match is a cEMI prefix where ".." is any octet.
    std::vector<SimFrame> frames(const std::string& dir = "", const std::string& kind = "",
                                 const std::string& match = "", std::size_t since = 0);
    // Waits up to timeoutS for count matching frames; throws SimError on time-out.
    std::vector<SimFrame> waitFrames(const std::string& dir, const std::string& kind,
                                     const std::string& match, std::size_t count,
                                     double timeoutS, std::size_t since = 0);
    // The cEMI bytes of the next data frame the library sends that matches.
    Bytes waitHostCemi(const std::string& match, double timeoutS, std::size_t since = 0);
    // Frames the library wrote, without repetitions.
    std::vector<Bytes> hostCemi(const std::string& match = "", std::size_t since = 0);

    // Property table of the transceiver (interface object type, PID, instance).
    void setProperty(int iot, int pid, const std::string& hex, int inst = 1);
    std::string property(int iot, int pid, int inst = 1);
    void deleteProperty(int iot, int pid, int inst = 1);
    // op "read" or "write"; mode "negative" (with error), "silent", "ignore"
    // (write confirmed, value kept) or "off"; count < 0 means every time.
    void failProperty(int iot, int pid, const std::string& op, const std::string& mode,
                      int error = 0, int count = -1);

    // L_Data.con for the next count L_Data.req (count < 0: all) that match:
    // mode "positive", "negative", "none" or "delayed".
    void ldataCon(const std::string& mode, int count = 1, double delayS = 0.5,
                  const std::string& match = "");
    void ldataConDefault(const std::string& mode, double delayS = 0.5);
    // Leaves the next count host frames unacknowledged (count < 0: all,
    // 0: stop); process says whether the transceiver still acts on them.
    void withholdAck(int count, bool process = false);

    // Sends a cEMI frame to the library count times; returns its hex.
    std::string inject(const std::string& cemiHex, int count = 1);
    // Sends an L_Data.ind described by fields (see PROTOCOL.md "inject").
    std::string inject(const Poco::JSON::Object& fields);
    // Waits until every queued frame has been sent and acknowledged or given up.
    void flush(double timeoutS = 10.0);
    void raw(const std::string& hex);
    void closeLine();
    SimLineSettings lineSettings();
    std::vector<std::string> errors();
    void writePcap(const std::string& path);

private:
    std::string readLine(double timeoutS);
    void stop();

    pid_t pid_ = -1;
    int toSim_ = -1;
    int fromSim_ = -1;
    std::string pending_;
    std::string slave_;
};

}  // namespace simtest
