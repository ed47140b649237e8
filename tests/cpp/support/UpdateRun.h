/*
 * Ties a simulator, a port, an update engine and a listener into one fixture object. A test
 * registers devices with addDevice, writes images with writeImage and lets the engine run, while
 * the progress calls gather in RecordingListener, where the test can block on them. Afterwards
 * held and holdsImage ask the simulator what the device received, and sent and order decode what
 * went over the line. The listener may be called and read from different threads, so its state
 * sits behind one mutex. Setup and teardown order matters, because the engine uses the port and
 * the listener, and the port uses the simulator's pty.
 */
#pragma once
// An update engine on a kit port opened on its own simulated transceiver,
// with update-capable devices (tests/sim/sim_update.py), a listener that
// records every progress call, S-record images written from octets, and
// the update telegrams the library sent, decoded.

#include "support/SimTransceiver.h"
#include "updateClient/dllMain.h"
#include "zadode/access/FT12_SerialPort.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace updatetest {

using simtest::Bytes;
using simtest::hexBytes;
using simtest::hexString;

// Every listener call, in order, as text ("initVal 2", "setVal 0", "setValMax",
// "setDeviceWithError 00 FA 00 00 00 01", ...).
class RecordingListener : public ITUpdaterObj {
public:
    void initVal(int v) override { add("initVal " + std::to_string(v)); }
    void setVal(int v) override { add("setVal " + std::to_string(v)); }
    void setValMax() override
    {
        // add takes and releases mutex_ itself, so it must come before the lock below; the mutex
        // is not recursive. This order also means that a waiter released by the counter finds the
        // "setValMax" text already in the list.
        add("setValMax");
        std::lock_guard<std::mutex> lock(mutex_);
        ++valMax_;
        cond_.notify_all();
    }
    void setBlocksForTransmission(int v) override { add("setBlocksForTransmission " + std::to_string(v)); }
    void setCurrentBlockNo(int v) override { add("setCurrentBlockNo " + std::to_string(v)); }
    void setBlockSize(int v) override { add("setBlockSize " + std::to_string(v)); }
    void setPageSize(int v) override { add("setPageSize " + std::to_string(v)); }
    void setCurrentPage(int v) override { add("setCurrentPage " + std::to_string(v)); }
    void setDeviceWithError(zadode::knx::SerialNumber sn) override { add("setDeviceWithError " + six(sn)); }
    void setDeviceOverRepeater(zadode::knx::SerialNumber sn) override { add("setDeviceOverRepeater " + six(sn)); }

    // Waits (bounded) until setValMax has come `count` times.
    bool waitValMax(int count = 1, int seconds = 120)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // valMax_ is never reset, so count is a total over the listener's life: after a first
        // finished run, waiting for the second needs count 2. Returns false on time-out.
        return cond_.wait_for(lock, std::chrono::seconds(seconds), [&] { return valMax_ >= count; });
    }
    // Waits (bounded) for the first call that begins with `prefix`.
    bool waitFor(const std::string& prefix, int seconds = 60)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Searches from the first recorded call on, so a match from before the wait began returns
        // at once.
        return cond_.wait_for(lock, std::chrono::seconds(seconds), [&] {
            for (const std::string& c : calls_)
                if (c.compare(0, prefix.size(), prefix) == 0)
                    return true;
            return false;
        });
    }
    std::vector<std::string> calls() const
    {
        // Returns a copy made under the lock, so a test can walk it while further calls come in.
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // Only the calls that begin with one of the prefixes.
    std::vector<std::string> calls(const std::vector<std::string>& prefixes) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls())
            for (const std::string& p : prefixes)
                if (c.compare(0, p.size(), p) == 0) {
                    out.push_back(c);
                    // One match is enough; without the break a call that fits two prefixes would
                    // be listed twice.
                    break;
                }
        return out;
    }

private:
    static std::string six(const zadode::knx::SerialNumber& sn)
    {
        return hexString(Bytes(sn.data(), sn.data() + 6));
    }
    void add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
        cond_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable cond_;
    std::vector<std::string> calls_;
    int valMax_ = 0;
};

// One update request (0x3F6) or property access the library sent.
struct SentTelegram {
    unsigned short apci = 0;
    unsigned short dst = 0;
    Bytes payload;               // the octets behind TPCI/APCI
    unsigned int subType = 0;    // update requests only
    unsigned int updateId = 0;
    Bytes data;                  // update data behind the nine fixed octets
    std::string describe() const;
};

// Two hex digits of the sub type for update requests, W or R and the decimal property id for
// property writes and reads, and the bare APCI for the rest. A write with payload[1] equal to 0xDC
// reads "W220"; a payload too short to hold the id shows 0.
inline std::string SentTelegram::describe() const
{
    char buf[64];
    if (apci == 0x3F6)
        std::snprintf(buf, sizeof buf, "%02X", subType);
    else if (apci == 0x3D7)
        std::snprintf(buf, sizeof buf, "W%u", payload.size() > 1 ? payload[1] : 0);
    else if (apci == 0x3D5)
        std::snprintf(buf, sizeof buf, "R%u", payload.size() > 1 ? payload[1] : 0);
    else
        std::snprintf(buf, sizeof buf, "apci %03X", apci);
    return buf;
}

// tshark's full dissection of a pcap file (the simulator's "pcap" command).
inline std::string tsharkText(const std::string& pcap)
{
    // The 2>&1 puts tshark's error messages into the result too. If no pipe can be opened, the
    // text is empty.
    std::string out;
    FILE* pipe = popen(("/usr/bin/tshark -r " + pcap + " -V 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

// An S-record area: start address and octets.
struct Area {
    unsigned int address;
    Bytes data;
};

// Repeatable pseudo-random octets: the same seed gives the same sequence, and a shorter pattern is
// the start of a longer one. The unsigned arithmetic wraps at 32 bits by design, and bits 16 to 23
// are taken because the low bits of such a generator repeat quickly.
inline Bytes pattern(std::size_t n, unsigned int seed = 1)
{
    Bytes b(n);
    unsigned int x = seed * 2654435761u + 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345;
        b[i] = static_cast<unsigned char>(x >> 16);
    }
    return b;
}

// S3 records of 32 octets per area, an S7 record after each area.
inline std::string srecordText(const std::vector<Area>& areas)
{
    // The last octet is the checksum: 06 + 48 + 44 + 52 is E4, and its complement is 1B.
    std::string text = "S00600004844521B\n";
    char buf[8];
    for (const Area& a : areas) {
        for (std::size_t i = 0; i < a.data.size(); i += 32) {
            // The last record of an area takes what is left: 40 octets make one record of 32 and
            // one of 8.
            const std::size_t n = std::min<std::size_t>(32, a.data.size() - i);
            const unsigned int addr = a.address + static_cast<unsigned int>(i);
            // The count octet covers the four address octets, the data and the checksum, so 32
            // data octets give 37, written as 25.
            Bytes rec{static_cast<unsigned char>(n + 5), static_cast<unsigned char>(addr >> 24),
                static_cast<unsigned char>(addr >> 16), static_cast<unsigned char>(addr >> 8),
                static_cast<unsigned char>(addr)};
            rec.insert(rec.end(), a.data.begin() + i, a.data.begin() + i + n);
            unsigned int sum = 0;
            for (unsigned char o : rec)
                sum += o;
            // The checksum is the complement of the low octet of the sum over count, address and
            // data, so it must be appended after them and before the hex text is made.
            rec.push_back(static_cast<unsigned char>(~sum));
            text += "S3";
            for (unsigned char o : rec) {
                std::snprintf(buf, sizeof buf, "%02X", o);
                text += buf;
            }
            text += "\n";
        }
        text += "S70500000000FA\n";
    }
    return text;
}

class UpdateRun {
public:
    static constexpr const char* Domain = "00 00 DE AD 00 01"; // the simulated transceiver's own

    // The run's 6000/2000/1000 ms waits shortened, for tests that do not look at the pacing.
    static CUpdate::Pauses fastPauses()
    {
        CUpdate::Pauses p;
        p.afterStart = 20;
        p.afterTest = 10;
        p.standardRetry = 20;
        p.stackPoll = 20;
        return p;
    }

    // fast: the shortened pauses.
    explicit UpdateRun(bool fast = true, int trialTimeOutMS = 20)
    {
        if (fast) {
            CUpdate::setPauses(fastPauses());
        } else {
            // The pauses are set through the class, not through an engine, so the defaults are put
            // back here in case an earlier run had shortened them.
            CUpdate::setPauses(CUpdate::Pauses());
        }
        port = std::make_shared<zadode::access::FT12_SerialPort>(true);
        port->open(sim.slavePath());
        port->setLDataConfirmTimeout(800); // as the serial-port bridge sets it
        const Bytes domain = hexBytes(Domain);
        engine = CreateCUpdateClassInstance(port,
            zadode::knx::SixByteArray(std::vector<unsigned char>(domain.begin(), domain.end())), trialTimeOutMS);
        engine->setUpdateObject(&listener);
    }

    ~UpdateRun()
    {
        // An exception that left a destructor would end the whole test program, so whatever cancel
        // throws is dropped and the cleanup goes on.
        try {
            engine->cancel();
        } catch (...) {
        }
        // The engine goes first, while the listener it was given and the port still exist.
        delete engine;
        port.reset();
        for (const std::string& f : files_)
            unlink(f.c_str());
    }

    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    // Waits (bounded) until the run has returned: setValMax comes before that.
    bool waitIdle(int seconds = 30)
    {
        // Polls every 10 ms, so 30 seconds are up to 3000 rounds; the state is read once more
        // afterwards for the result.
        for (int i = 0; i < seconds * 100 && engine->isRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !engine->isRunning();
    }

    // A simulated device and the engine's record of it.
    void addDevice(unsigned short ia, const std::string& sn, const std::string& extraJson = "")
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\"0x%04X\"", ia);
        // The address travels as a quoted hex string, such as "0x1101". extraJson is appended as
        // it stands, so it must begin with a comma when it is not empty.
        sim.call(std::string("{\"cmd\":\"update_device\",\"ia\":") + buf + ",\"sn\":\"" + sn + "\"" + extraJson + "}");
        const Bytes serial = hexBytes(sn);
        p_ICDeviceType rec(CreateCDeviceClassInstance(std::vector<unsigned char>(serial.begin(), serial.end()), ia));
        engine->addDevice(rec->p_getInstance());
    }

    void fault(unsigned short ia, const std::string& fieldsJson)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\"0x%04X\"", ia);
        // The comma is added here, so fieldsJson must hold at least one field and must not begin
        // with a comma, the opposite of extraJson in addDevice.
        sim.call(std::string("{\"cmd\":\"update_fault\",\"ia\":") + buf + "," + fieldsJson + "}");
    }

    std::string writeImage(const std::string& text)
    {
        // The process id keeps test programs running in parallel apart, and the number of files so
        // far keeps the images of one run apart.
        const std::string path
            = "/tmp/update_run_" + std::to_string(getpid()) + "_" + std::to_string(files_.size()) + ".s19";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path) << text;
        files_.push_back(path);
        return path;
    }
    std::string writeImage(const std::vector<Area>& areas) { return writeImage(srecordText(areas)); }

    // The device's image per area as the simulator holds it.
    struct HeldArea {
        unsigned int address;
        unsigned int blocks;
        Bytes data;
        std::vector<int> missing;
    };
    std::vector<HeldArea> held(unsigned short ia)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\"0x%04X\"", ia);
        Poco::JSON::Object::Ptr state = sim.call(std::string("{\"cmd\":\"device_state\",\"ia\":") + buf + "}");
        std::vector<HeldArea> out;
        Poco::JSON::Array::Ptr areas = state->getArray("areas");
        for (std::size_t i = 0; areas && i < areas->size(); ++i) {
            Poco::JSON::Object::Ptr a = areas->getObject(static_cast<unsigned int>(i));
            HeldArea h;
            h.address = a->getValue<unsigned int>("address");
            h.blocks = a->getValue<unsigned int>("blocks");
            h.data = hexBytes(a->getValue<std::string>("data"));
            Poco::JSON::Array::Ptr m = a->getArray("missing");
            for (std::size_t j = 0; m && j < m->size(); ++j)
                h.missing.push_back(m->getElement<int>(static_cast<unsigned int>(j)));
            out.push_back(h);
        }
        return out;
    }
    std::string stack(unsigned short ia)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\"0x%04X\"", ia);
        return sim.call(std::string("{\"cmd\":\"device_state\",\"ia\":") + buf + "}")->getValue<std::string>("stack");
    }

    // True when the device holds every area of the image completely and
    // with the image's octets (block padding 0xFF).
    bool holdsImage(unsigned short ia, const std::vector<Area>& areas)
    {
        // Areas are compared by position, so the simulator must list them in the order of the
        // image.
        std::vector<HeldArea> h = held(ia);
        if (h.size() != areas.size())
            return false;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const Area& want = areas[i];
            Bytes padded = want.data;
            // Rounds up to whole blocks of 128 octets: 300 octets become (300 + 127) / 128 = 3
            // blocks, or 384 octets, while 256 stay 256.
            padded.resize((want.data.size() + 127) / 128 * 128, 0xFF);
            if (h[i].address != want.address || !h[i].missing.empty() || h[i].data != padded)
                return false;
        }
        return true;
    }

    // Update requests and property accesses the library sent since `since`.
    std::vector<SentTelegram> sent(std::size_t since = 0)
    {
        std::vector<SentTelegram> out;
        // 11 is the cEMI message code of L_Data.req, and hostCemi leaves out repetitions, so a
        // telegram sent again for lack of an acknowledgement counts once.
        for (const Bytes& cemi : sim.hostCemi("11", since)) {
            if (cemi.size() < 2)
                continue;
            // The second octet is the length of the additional information, so pos is the first
            // control field. With a length of 0x0A, pos is 12, the destination lies at 16 and 17,
            // and the ten APCI bits are spread over 19 and 20.
            const std::size_t pos = 2 + cemi[1];
            if (cemi.size() < pos + 9)
                continue;
            SentTelegram t;
            t.dst = static_cast<unsigned short>((cemi[pos + 4] << 8) | cemi[pos + 5]);
            t.apci = static_cast<unsigned short>(((cemi[pos + 7] & 0x03) << 8) | cemi[pos + 8]);
            t.payload.assign(cemi.begin() + static_cast<long>(pos + 9), cemi.end());
            // The fixed part is one octet, four of sub type and four of update id, high octet
            // first. A shorter update request stays in the list with these fields at zero.
            if (t.apci == 0x3F6 && t.payload.size() >= 9) {
                t.subType = (t.payload[1] << 24) | (t.payload[2] << 16) | (t.payload[3] << 8) | t.payload[4];
                t.updateId = (static_cast<unsigned int>(t.payload[5]) << 24) | (t.payload[6] << 16)
                    | (t.payload[7] << 8) | t.payload[8];
                t.data.assign(t.payload.begin() + 9, t.payload.end());
            }
            out.push_back(t);
        }
        return out;
    }
    // The sent telegrams, one short text each ("W220", "R220", "16", "1D", ...).
    std::vector<std::string> order(std::size_t since = 0)
    {
        std::vector<std::string> out;
        for (const SentTelegram& t : sent(since))
            out.push_back(t.describe());
        return out;
    }

    // Declared before the port, so the simulator is up when the port opens its pty and is the last
    // of these members to be destroyed.
    simtest::SimTransceiver sim;
    std::shared_ptr<zadode::access::FT12_SerialPort> port;
    RecordingListener listener;
    CUpdate* engine = nullptr;

private:
    std::vector<std::string> files_;
};

} // namespace updatetest
