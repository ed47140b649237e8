// Every golden frame is read back by Wireshark's cEMI dissector: what we
// encode must be what an independent decoder sees.
#include "GoldenFrames.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A fixed path, so PATH plays no part; the test is skipped where no executable is found there.
const char* const Tshark = "/usr/bin/tshark";

void put32(std::ofstream& out, std::uint32_t v)
{
    out.write(reinterpret_cast<const char*>(&v), 4); // pcap headers in host (little-endian) order
}

void put16(std::ofstream& out, std::uint16_t v)
{
    out.write(reinterpret_cast<const char*>(&v), 2);
}

// pcap with link type 252 (upper-layer PDU): each record carries the
// exported-PDU tag naming the "cemi" dissector, the end tag, then the frame.
void writePcap(const std::string& path, const std::vector<knxtest::GoldenFrame>& frames)
{
    std::ofstream out(path, std::ios::binary);
    // The magic number is written in the same byte order as the other header fields, and a reader
    // learns that order from it.
    put32(out, 0xA1B2C3D4);
    put16(out, 2);
    put16(out, 4);
    put32(out, 0);
    put32(out, 0);
    put32(out, 65535);
    put32(out, 252);
    const unsigned char tags[] = {0x00, 0x0C, 0x00, 0x04, 'c', 'e', 'm', 'i', 0x00, 0x00, 0x00, 0x00};
    for (const knxtest::GoldenFrame& f : frames) {
        // The tags count as part of the record: a frame of 11 octets behind the 12 tag octets
        // gives 23.
        std::uint32_t length = static_cast<std::uint32_t>(sizeof tags + f.octets.size());
        put32(out, 0);
        put32(out, 0);
        // Captured and original length are equal, which tells the reader that nothing was cut off.
        put32(out, length);
        put32(out, length);
        out.write(reinterpret_cast<const char*>(tags), sizeof tags);
        out.write(reinterpret_cast<const char*>(f.octets.data()), static_cast<std::streamsize>(f.octets.size()));
    }
}

// Collects the command's standard output. If the pipe cannot be opened the result is empty, which
// the test notices by the missing lines.
std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        output.append(buf, n);
    pclose(pipe);
    return output;
}

std::vector<std::string> split(const std::string& line, char sep)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep))
        fields.push_back(field);
    // getline reports no empty field behind a final separator, so it is added here: "a\t\t" gives
    // three fields, not two. Without it a line whose last columns are empty would have too few.
    if (!line.empty() && line.back() == sep)
        fields.push_back("");
    return fields;
}

// Base 0 takes both forms tshark prints, "0x11" as 17 and "6" as 6. An absent field counts as 0.
unsigned long number(const std::string& text)
{
    return text.empty() ? 0 : std::stoul(text, nullptr, 0);
}

} // namespace

TEST(CemiDissector, ReadsEveryGoldenFrameAsWeEncodedIt)
{
    if (access(Tshark, X_OK) != 0)
        GTEST_SKIP() << "no tshark";
    const std::vector<knxtest::GoldenFrame> frames = knxtest::goldenFrames();
    // The process id keeps test runs in parallel from overwriting each other's file.
    const std::string path = ::testing::TempDir() + "vostrel_knx_golden_" + std::to_string(getpid()) + ".pcap";
    writePcap(path, frames);

    const std::string fields = run(std::string(Tshark) + " -r " + path +
                                   " -T fields -E separator=/t -e cemi.mc -e cemi.sa -e cemi.da -e cemi.bt"
                                   " -e cemi.at -e cemi.ac -e cemi.ax -e cemi.ad -e cemi.len -e _ws.malformed"
                                   " -e _ws.expert.severity 2>/dev/null");
    const std::string verbose = run(std::string(Tshark) + " -r " + path + " -V 2>/dev/null");
    // Both runs are done by now, and removing the file before the first assertion leaves nothing
    // behind when one fails.
    std::remove(path.c_str());

    EXPECT_EQ(std::string::npos, verbose.find("Malformed")) << verbose;
    std::vector<std::string> lines = split(fields, '\n');
    ASSERT_GE(lines.size(), frames.size()) << fields;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const knxtest::GoldenFrame& f = frames[i];
        SCOPED_TRACE(f.name + ": " + lines[i]);
        std::vector<std::string> col = split(lines[i], '\t');
        // One column for each -e option; a field the frame lacks still leaves an empty column.
        ASSERT_EQ(11u, col.size());
        EXPECT_EQ(f.messageCode, number(col[0]));
        EXPECT_EQ(f.source, number(col[1]));
        EXPECT_EQ(f.destination, number(col[2]));
        EXPECT_EQ(static_cast<unsigned long>(f.broadcastFlag), number(col[3]));
        EXPECT_EQ(static_cast<unsigned long>(f.addressType), number(col[4]));
        // Ten-bit services the dissector knows come as cemi.ax; the others as
        // the four-bit code, with the escape code 0xF carrying the low six bits.
        unsigned long apci = !col[6].empty() ? number(col[6]) : number(col[5]) << 6;
        // For 0x3E4 the code 0xF gives 0x3C0, and the low six bits 0x24 complete it.
        if (col[6].empty() && number(col[5]) == 0xF)
            apci |= number(col[7]);
        EXPECT_EQ(f.apci, apci);
        // L stands behind two leading octets, the additional information, two control fields and
        // two addresses. With 10 octets of additional information it is octet 18.
        EXPECT_EQ(f.octets[8 + f.octets[1]], number(col[8])); // L
        EXPECT_TRUE(col[9].empty()) << "malformed";
        // Several expert items share this one column, so the value is searched for, not compared.
        EXPECT_EQ(std::string::npos, col[10].find("8388608")) << "expert error";
    }
}
