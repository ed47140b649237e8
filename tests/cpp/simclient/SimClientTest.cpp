// The C++ client of the simulated transceiver, against the real simulator:
// a host written here opens the pty like the library does.

#include "support/LineSettingsProbe.h"
#include "support/SimTransceiver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using simtest::Bytes;
using simtest::hexBytes;
using simtest::hexString;
using simtest::SimError;
using simtest::SimTransceiver;

namespace {

// Holds the host's end of the pty for one test. A failed open leaves -1, which the destructor
// skips and the test must check before it writes.
struct Line {
    int fd;
    explicit Line(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_NOCTTY)) {}
    ~Line() {
        if (fd >= 0) ::close(fd);
    }
    void write(const std::string& hex) {
        Bytes b = hexBytes(hex);
        // ASSERT returns from this helper only, so after a short write the test records the
        // failure and goes on.
        ASSERT_EQ(::write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
};

}  // namespace

TEST(SimClient, DrivesTheSimulatorAndSeesWhatTheHostWrote) {
    SimTransceiver sim;
    Line line(sim.slavePath());
    ASSERT_GE(line.fd, 0);

    termios t{};
    ASSERT_EQ(tcgetattr(line.fd, &t), 0);
    // cfmakeraw sets eight data bits and clears PARENB. Nothing sets it again, so parity is the
    // one thing the 8E1 check below complains about.
    cfmakeraw(&t);
    t.c_cflag |= CREAD;
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    ASSERT_EQ(tcsetattr(line.fd, TCSANOW, &t), 0);
    std::optional<termios> applied = simtest::lastLineSettings(sim.slavePath());
    ASSERT_TRUE(applied.has_value());
    std::string why;
    EXPECT_FALSE(simtest::is19200_8E1_raw(*applied, &why));
    EXPECT_EQ(why, "no parity; ");
    simtest::SimLineSettings seen = sim.lineSettings();
    EXPECT_EQ(seen.ispeed, 19200);
    EXPECT_EQ(seen.stopBits, 1);
    EXPECT_TRUE(seen.raw);

    std::size_t mark = sim.mark();
    sim.setProperty(0, 11, "00 FA 99 88 77 66");
    line.write("10 40 40 16");
    // The length 08 counts the control octet 73 and the seven cEMI octets; the checksum is their
    // sum modulo 256: 0x18C gives 8C.
    line.write("68 08 08 68 73 FC 00 00 01 0B 10 01 8C 16");
    EXPECT_EQ(hexString(sim.waitHostCemi("FC", 2.0, mark)), "FC 00 00 01 0B 10 01");
    std::vector<simtest::SimFrame> answer = sim.waitFrames("sim", "data", "FB", 1, 2.0, mark);
    // The answer repeats the request behind FB and appends the six octets set above for object 0,
    // property 11 (0B).
    EXPECT_EQ(hexString(answer.at(0).cemi), "FB 00 00 01 0B 10 01 00 FA 99 88 77 66");
    EXPECT_EQ(answer.at(0).ctrl, 0xF3);
    EXPECT_EQ(sim.hostCemi("", mark).size(), 1u);
    EXPECT_TRUE(sim.errors().empty());

    EXPECT_THROW(sim.call(R"({"cmd":"no such command"})"), SimError);
    EXPECT_THROW(sim.waitFrames("host", "data", "11", 1, 0.05, mark), SimError);
    // call() throws when the simulator refuses a command; tryCall() hands back the reply with ok
    // set to false.
    EXPECT_FALSE(sim.tryCall("not json")->getValue<bool>("ok"));
}

TEST(SimClient, TearDownEndsTheSimulatorAndTheLineHangsUp) {
    // Declared outside the block so that the descriptor outlives the simulator; a hang-up can only
    // be seen on a line that is still open.
    int fd = -1;
    {
        SimTransceiver sim;
        EXPECT_EQ(sim.call(R"({"cmd":"ping"})")->getValue<std::string>("slave"), sim.slavePath());
        fd = ::open(sim.slavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
    }
    // the simulator ended with its fixture, so the line hangs up under the host
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    // poll reports POLLHUP and POLLERR without being asked for them, so requesting POLLIN is
    // enough.
    EXPECT_NE(p.revents & (POLLHUP | POLLERR), 0);
    ::close(fd);
}
