#pragma once
// The kit port on its own simulated transceiver (services/ServiceFixture.h),
// plus the check of the recorded telegrams with tshark.
#include "services/ServiceFixture.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace rftest {

using namespace servicestest;

typedef std::vector<std::vector<unsigned char>> ByteLists;

// Every frame the simulator recorded, dissected by tshark: none malformed,
// no expert error or warning. Skipped where tshark is missing.
inline void expectCleanDissection(simtest::SimTransceiver& sim)
{
    const char* const tshark = "/usr/bin/tshark";
    if (access(tshark, X_OK) != 0)
        return;
    const std::string path = ::testing::TempDir() + "vostrel_rf_" + std::to_string(getpid()) + ".pcap";
    sim.writePcap(path);
    std::string text;
    if (FILE* pipe = popen((std::string(tshark) + " -r " + path + " -V 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            text.append(buf, n);
        pclose(pipe);
    }
    std::remove(path.c_str());
    EXPECT_NE(std::string::npos, text.find("cEMI")) << text;
    EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
    EXPECT_EQ(std::string::npos, text.find("Expert Info (Error")) << text;
    EXPECT_EQ(std::string::npos, text.find("Expert Info (Warning")) << text;
}

} // namespace rftest
