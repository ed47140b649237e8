// The S-record reader: areas, totals and every kind of malformed file.
#include "updateClient/CSrecords.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// One record line: type, address of 2/3/4 octets, data; the checksum computed.
std::string record(char type, unsigned int addr, const Bytes& data, int addrBytes, int checksumDelta = 0)
{
    Bytes octets;
    octets.push_back(static_cast<unsigned char>(addrBytes + data.size() + 1));
    for (int i = addrBytes - 1; i >= 0; --i)
        octets.push_back(static_cast<unsigned char>(addr >> (8 * i)));
    octets.insert(octets.end(), data.begin(), data.end());
    unsigned int sum = 0;
    for (unsigned char o : octets)
        sum += o;
    octets.push_back(static_cast<unsigned char>(~sum + checksumDelta));
    std::string line = std::string("S") + type;
    char buf[3];
    for (unsigned char o : octets) {
        std::snprintf(buf, sizeof buf, "%02X", o);
        line += buf;
    }
    return line + "\n";
}

Bytes pattern(std::size_t n, unsigned int seed = 0)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i * 7 + seed) & 0xFF);
    return b;
}

// A run of S1/S2/S3 records of 32 data octets each.
std::string run(char type, unsigned int addr, const Bytes& data)
{
    const int addrBytes = type - '1' + 2;
    std::string text;
    for (std::size_t i = 0; i < data.size(); i += 32) {
        Bytes chunk(data.begin() + i, data.begin() + std::min(data.size(), i + 32));
        text += record(type, addr + static_cast<unsigned int>(i), chunk, addrBytes);
    }
    return text;
}

class Reader : public ::testing::Test {
protected:
    std::string write(const std::string& text)
    {
        path = "/tmp/update_srec_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + ".s19";
        std::ofstream(path) << text;
        return path;
    }
    void TearDown() override
    {
        if (!path.empty())
            unlink(path.c_str());
    }

    std::string failure(const std::string& text)
    {
        try {
            srec::CSRecordDatei reader(write(text));
        } catch (const Poco::Exception& e) {
            EXPECT_EQ(e.code(), 0);
            return e.message();
        }
        return "no failure";
    }

    std::string path;
    int serial = 0;
};

std::vector<Bytes> areasOf(srec::CSRecordDatei& reader, std::vector<unsigned int>& addresses)
{
    std::vector<Bytes> areas;
    for (srec::ICSpeicherBereich* a = reader.getNaechstenBereich(true); a != nullptr; a = reader.getNaechstenBereich(false)) {
        Bytes data(a->getLaenge());
        EXPECT_EQ(a->read(data.data(), static_cast<unsigned int>(data.size() + 10)), data.size());
        areas.push_back(data);
        addresses.push_back(a->getAdresse());
    }
    return areas;
}

TEST_F(Reader, OneAreaFromS1Records)
{
    const Bytes data = pattern(300);
    srec::CSRecordDatei reader(write("S00600004844521B\n" + run('1', 0, data) + record('9', 0, {}, 2)));
    EXPECT_EQ(reader.getGesamtLaenge(), 300u);
    std::vector<unsigned int> addr;
    const std::vector<Bytes> areas = areasOf(reader, addr);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], data);
    EXPECT_EQ(addr[0], 0u);
    EXPECT_EQ(reader.getNaechstenBereich(false), nullptr);
}

TEST_F(Reader, TwoRunsSeparatedByATerminationGiveTwoAreas)
{
    const Bytes a = pattern(100), b = pattern(40, 3);
    srec::CSRecordDatei reader(
        write(run('2', 0x10000, a) + record('8', 0, {}, 3) + run('2', 0x30000, b) + record('8', 0, {}, 3)));
    std::vector<unsigned int> addr;
    const std::vector<Bytes> areas = areasOf(reader, addr);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], a);
    EXPECT_EQ(areas[1], b);
    EXPECT_EQ(addr, (std::vector<unsigned int>{0x10000, 0x30000}));
    EXPECT_EQ(reader.getGesamtLaenge(), 140u);
}

TEST_F(Reader, ARunLongerThanAnAreaIsSplit)
{
    const Bytes data = pattern(131073);
    srec::CSRecordDatei reader(write(run('3', 0x1000, data) + record('7', 0, {}, 4)));
    std::vector<unsigned int> addr;
    const std::vector<Bytes> areas = areasOf(reader, addr);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].size(), 131072u);
    EXPECT_EQ(areas[1], Bytes{data.back()});
    EXPECT_EQ(addr, (std::vector<unsigned int>{0x1000, 0x1000 + 0x20000}));
}

TEST_F(Reader, SeekAndReadStayInsideTheArea)
{
    srec::CSRecordDatei reader(write(run('1', 0x100, pattern(10)) + record('9', 0, {}, 2)));
    srec::ICSpeicherBereich* area = reader.getNaechstenBereich(true);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->seek(10), -1);
    EXPECT_EQ(area->seek(8), 0);
    unsigned char buf[8];
    EXPECT_EQ(area->read(buf, 8), 2u);
}

TEST_F(Reader, LowerCaseDigitsAndAHeaderWithABadChecksumAreRead)
{
    std::string line = record('1', 0, {0xAB, 0xCD}, 2);
    for (char& c : line)
        c = static_cast<char>(std::tolower(c));
    line[0] = 'S';
    srec::CSRecordDatei reader(write(record('0', 0, {0x41}, 2, 5) + line + record('9', 0, {}, 2)));
    EXPECT_EQ(reader.getGesamtLaenge(), 2u);
}

TEST_F(Reader, MalformedFilesFailWithTheirTexts)
{
    const std::string good = run('1', 0, pattern(64));
    const std::string end = record('9', 0, {}, 2);
    std::string cut = good.substr(0, good.size() - 20);
    std::string nonHex = good;
    nonHex[10] = 'G';
    std::string lowerS = good;
    lowerS[0] = 's';
    std::string overlong = "S1" + std::string(300, '0') + "\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {good, "Missing termination record"},
        {record('0', 0, {0x41}, 2) + end, "No data"},
        {"", "No data"},
        {cut, "Illegal record length at 2"},
        {cut + "\n" + end, "Illegal record length at 2"},
        {good + "\n" + end, "Line too short at position 3"},
        {good + end + "\n", "Line too short at position 4"},
        {lowerS + end, "Unexpected character at position 1"},
        {nonHex + end, "Not a Hex digit : G"},
        {record('1', 0, {1, 2}, 2, 1) + end, "Checksum error"},
        {"S1020000FD\n" + end, "Illegal record length at 1"},
        {overlong + end, "Illegal record length at 1"},
        {run('1', 0, pattern(8)) + run('1', 0x100, pattern(8)) + end, "Address mismatch"},
        {record('3', 0xFFFFFFF0, pattern(32), 4) + record('7', 0, {}, 4), "Address mismatch"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.text), c.message) << c.text.substr(0, 80);
}

TEST_F(Reader, FilesThatCannotBeOpenedOrReadFail)
{
    EXPECT_EQ(failure("S9030000FC\n").substr(0, 4), "No d"); // sanity: writable tmp
    try {
        srec::CSRecordDatei reader("/nonexistent/image.s19");
        FAIL();
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "Unable to open file : /nonexistent/image.s19");
    }
    try {
        srec::CSRecordDatei reader("/tmp");
        FAIL();
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "Unable to read file : /tmp");
    }
}

} // namespace
