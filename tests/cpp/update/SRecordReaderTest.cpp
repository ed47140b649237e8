// The S-record reader: areas, totals and every kind of malformed file.
#include "updateClient/CSrecords.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Feeds generated S-record files to the reader and checks the memory areas it builds or the exact
// message with which it refuses. The helpers compose records, runs of records and whole images as
// text; the fixture puts that text in a temporary file, and the reader parses it during
// construction. Valid images are then walked area by area, while malformed ones go through a
// helper that turns the exception into its message. Error positions in those messages are line
// numbers counted from 1.
typedef std::vector<unsigned char> Bytes;

// One record line: type, address of 2/3/4 octets, data; the checksum computed.
std::string record(char type, unsigned int addr, const Bytes& data, int addrBytes, int checksumDelta = 0)
{
    Bytes octets;
    // The length octet counts the address, the data and the checksum, but not itself. With a
    // 2-octet address and 123 data octets it is 2 + 123 + 1 = 126, or 7E.
    octets.push_back(static_cast<unsigned char>(addrBytes + data.size() + 1));
    // Writes the address with its most significant octet first.
    for (int i = addrBytes - 1; i >= 0; --i)
        octets.push_back(static_cast<unsigned char>(addr >> (8 * i)));
    octets.insert(octets.end(), data.begin(), data.end());
    unsigned int sum = 0;
    for (unsigned char o : octets)
        sum += o;
    // The checksum is the low octet of the inverted sum over length, address and data. For
    // S1040000AA the sum is 0x04 + 0xAA = 0xAE, which inverts to 0x51. A non-zero delta spoils it
    // on purpose.
    octets.push_back(static_cast<unsigned char>(~sum + checksumDelta));
    std::string line = std::string("S") + type;
    // Room for two hex digits and the terminating null.
    char buf[3];
    for (unsigned char o : octets) {
        std::snprintf(buf, sizeof buf, "%02X", o);
        line += buf;
    }
    return line + "\n";
}

// Data that can be reproduced from its length and seed. Neighbouring octets differ by 7, so a
// shifted, lost or swapped octet shows up in a comparison.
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
    // The record type sets the address width: type 1 has 2 octets, type 2 has 3 and type 3 has 4.
    const int addrBytes = type - '1' + 2;
    std::string text;
    for (std::size_t i = 0; i < data.size(); i += 32) {
        // The last record takes what is left, so 100 octets become three records of 32 and one of
        // 4.
        Bytes chunk(data.begin() + i, data.begin() + std::min(data.size(), i + 32));
        text += record(type, addr + static_cast<unsigned int>(i), chunk, addrBytes);
    }
    return text;
}

// Owns at most one temporary file at a time. A new write removes the one before, and TearDown
// removes the last, also when an ASSERT ended the test early.
class Reader : public ::testing::Test {
protected:
    std::string write(const std::string& text)
    {
        if (!path.empty())
            unlink(path.c_str());
        // The process id keeps parallel test runs apart, and the counter gives each write within a
        // test a new name.
        path = "/tmp/update_srec_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + ".s19";
        std::ofstream(path) << text;
        return path;
    }
    void TearDown() override
    {
        if (!path.empty())
            unlink(path.c_str());
    }

    // Parses the text and returns the message of the exception, or a fixed text if the reader
    // accepted it. Tests can thus compare refusal and acceptance in the same way.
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

// Collects the areas in file order and appends their start addresses to the second argument.
// Passing true starts at the first area, false moves on, and null marks the end.
std::vector<Bytes> areasOf(srec::CSRecordDatei& reader, std::vector<unsigned int>& addresses)
{
    std::vector<Bytes> areas;
    for (srec::ICSpeicherBereich* a = reader.getNaechstenBereich(true); a != nullptr; a = reader.getNaechstenBereich(false)) {
        Bytes data(a->getLaenge());
        // Asks for ten octets more than the area holds. The buffer has only the area's size, so
        // this relies on read stopping at the area's end and returning the count it really copied.
        EXPECT_EQ(a->read(data.data(), static_cast<unsigned int>(data.size() + 10)), data.size());
        areas.push_back(data);
        addresses.push_back(a->getAdresse());
    }
    return areas;
}

TEST_F(Reader, OneAreaFromS1Records)
{
    const Bytes data = pattern(300);
    // The leading header record adds nothing to the total, which stays at the 300 data octets.
    srec::CSRecordDatei reader(write("S00600004844521B\n" + run('1', 0, data) + record('9', 0, {}, 2)));
    EXPECT_EQ(reader.getGesamtLaenge(), 300u);
    std::vector<unsigned int> addr;
    const std::vector<Bytes> areas = areasOf(reader, addr);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], data);
    EXPECT_EQ(addr[0], 0u);
    // Asking again after the end still gives null and doesn't start over.
    EXPECT_EQ(reader.getNaechstenBereich(false), nullptr);
}

TEST_F(Reader, TwoRunsSeparatedByATerminationGiveTwoAreas)
{
    const Bytes a = pattern(100), b = pattern(40, 3);
    // The termination record between the runs is what permits the jump in addresses; without one,
    // a gap is an address mismatch.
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
    // 131073 is one more than the 131072 octets an area can hold, so the second area gets a single
    // octet and starts 0x20000 after the first.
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
    // Valid offsets in a 10-octet area are 0 to 9, so 10 is refused. From offset 8 only 2 of the 8
    // requested octets remain.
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
    // The loop also lowered the record's leading S, which the reader accepts only as a capital.
    line[0] = 'S';
    srec::CSRecordDatei reader(write(record('0', 0, {0x41}, 2, 5) + line + record('9', 0, {}, 2)));
    EXPECT_EQ(reader.getGesamtLaenge(), 2u);
}

TEST_F(Reader, MalformedFilesFailWithTheirTexts)
{
    const std::string good = run('1', 0, pattern(64));
    const std::string end = record('9', 0, {}, 2);
    // Removes the line end and 19 digits, so the second record is shorter than its length octet
    // says.
    std::string cut = good.substr(0, good.size() - 20);
    std::string nonHex = good;
    // Index 10 lies in the data, past the type, the length and the four address digits, so the
    // digit check is what fails.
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
    // A directory is no image file; /proc/self/mem is a regular file whose read fails.
    try {
        srec::CSRecordDatei reader("/tmp");
        FAIL();
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "Unable to open file : /tmp");
    }
    try {
        srec::CSRecordDatei reader("/proc/self/mem");
        FAIL();
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "Unable to read file : /proc/self/mem");
    }
}

// n areas of one octet each: an S1 record of one octet, then a termination record.
std::string oneOctetAreas(unsigned int n, char termination = '9')
{
    std::string text;
    // The mask keeps the address within the two octets of an S1 record, so addresses repeat after
    // 4096 areas. That is no conflict, since each area is closed by its own termination record.
    for (unsigned int i = 0; i < n; ++i)
        text += record('1', (i * 16) & 0xFFFF, {static_cast<unsigned char>(i)}, 2) + record(termination, 0, {}, 2);
    return text;
}

TEST_F(Reader, AnAreaHoldsWhatItsRecordsCarry)
{
    // The cases cover very small areas, each kind of record ending one, a split run and an
    // ordinary run, since storage reserved at a fixed size would show most in the small ones.
    const struct {
        const char* name;
        std::string text;
        unsigned int areas;
    } cases[] = {
        {"one-octet areas ended by S9", oneOctetAreas(2000), 2000},
        {"one-octet areas ended by S5", oneOctetAreas(300, '5'), 300},
        {"one-octet S3 areas ended by S7", [] {
             std::string t;
             // Addresses run downwards from 0xFFFFFFFF, so the first area occupies the very last
             // address without wrapping.
             for (unsigned int i = 0; i < 300; ++i)
                 t += record('3', 0xFFFFFFFF - i, {1}, 4) + record('7', 0, {}, 4);
             return t;
         }(), 300},
        {"two-octet S2 areas ended by S8", [] {
             std::string t;
             for (unsigned int i = 0; i < 300; ++i)
                 t += record('2', i << 8, {1, 2}, 3) + record('8', 0, {}, 3);
             return t;
         }(), 300},
        {"a run one octet longer than an area", run('3', 0x1000, pattern(131073)) + record('7', 0, {}, 4), 2},
        {"a run of 200 octets", run('1', 0x100, pattern(200)) + record('9', 0, {}, 2), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        srec::CSRecordDatei reader(write(c.text));
        unsigned int areas = 0;
        std::uint64_t held = 0;
        for (srec::ICSpeicherBereich* a = reader.getNaechstenBereich(true); a != nullptr;
             a = reader.getNaechstenBereich(false)) {
            // The capacity is not reached through the interface pointer here, hence the cast to
            // the concrete area class.
            const unsigned int capacity = static_cast<srec::CSpeicherBereich*>(a)->getKapazitaet();
            EXPECT_GE(capacity, a->getLaenge()) << c.name;
            // Reserved storage may be at most twice the data: a one-octet area may hold 2 octets
            // at most.
            EXPECT_LE(capacity, 2 * a->getLaenge()) << c.name;
            held += capacity;
            ++areas;
        }
        EXPECT_EQ(areas, c.areas) << c.name;
        // The same bound over the whole image, so many tiny areas can't add up to far more memory
        // than the file's data.
        EXPECT_LE(held, 2ull * reader.getGesamtLaenge()) << c.name;
    }
}

TEST_F(Reader, AnImageOfMoreThan16MiBInBlocksIsRefused)
{
    // Every area counts in whole blocks of 128 octets, as the engine sends it:
    // 131072 one-octet areas are 16 MiB, one more is too many.
    const std::string limit = oneOctetAreas(131072);
    {
        srec::CSRecordDatei reader(write(limit));
        // The total counts real data octets, not the blocks of 128 used for the size limit.
        EXPECT_EQ(reader.getGesamtLaenge(), 131072u);
    }
    // Each area takes two lines, so the accepted image fills 262144 lines and the data record that
    // exceeds the limit is on the next one.
    EXPECT_EQ(failure(limit + oneOctetAreas(1)), "Image too large at position 262145");
}

TEST_F(Reader, ALineEndsAfterItsChecksumAndWithinTheBuffer)
{
    const std::string end = record('9', 0, {}, 2);
    std::string data = record('1', 0x100, {1, 2, 3}, 2);
    data.pop_back(); // without its line end
    // A header line cut by the buffer, its tail a data record of its own.
    const std::string hidden = "S07E" + std::string(253, '0') + record('1', 0, {0xAA}, 2);
    // The longest record: 123 data octets, 256 characters before the line end.
    const std::string longest = record('1', 0, pattern(123), 2);
    // Each case puts something after a complete checksum: digits, a space, a carriage return
    // followed by a digit, or another record. Some place it right at or beyond 256 characters,
    // where a reader working with a fixed buffer could miss it. The expected number is that of the
    // line with the surplus.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {hidden + end, "Illegal record length at 1"},
        {data + "FF\n" + end, "Illegal record length at 1"},
        {data + " \n" + end, "Illegal record length at 1"},
        {data + "\r0\r\n" + end, "Illegal record length at 1"},
        {longest.substr(0, 256) + "\r0\n" + end, "Illegal record length at 1"},
        {longest.substr(0, 256) + std::string(300, '\r') + "0\n" + end, "Illegal record length at 1"},
        {record('1', 0, {1}, 2) + "S9030000FCS1040000AA51\n", "Illegal record length at 2"},
        {record('1', 0, {1}, 2) + "S0030000FC00\n" + end, "Illegal record length at 2"},
        {longest.substr(0, 256) + "0\r\n" + end, "Illegal record length at 1"},
        {longest.substr(0, 256) + "0\n" + end, "Illegal record length at 1"},
        {longest.substr(0, 256) + "00" + end, "Illegal record length at 1"},
        {record('1', 0, {1}, 2) + longest.substr(0, 256) + "0", "Illegal record length at 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.text), c.message) << c.text.substr(0, 80);
}

TEST_F(Reader, LineEndsWithCarriageReturnsAndALastLineWithoutLineEndAreRead)
{
    // The longest record has 256 characters before its line end.
    const Bytes longest = pattern(123);
    // The run begins at 123, just where the longest record ends, so all 123 + 64 octets join into
    // one area.
    const std::string text
        = "S00600004844521B\n" + record('1', 0, longest, 2) + run('1', 123, pattern(64)) + record('9', 0, {}, 2);
    Bytes all = longest;
    const Bytes more = pattern(64);
    all.insert(all.end(), more.begin(), more.end());
    // Each line's end, and the last line's (empty: the file ends after the checksum).
    const struct {
        std::string lineEnd;
        std::string lastLineEnd;
    } cases[] = {
        {"\r\n", "\r\n"},
        {"\n", ""},
        {"\r\n", ""},
        {"\r\r\n", "\r\r\n"},
        {"\r\r\n", "\r\r"},
        {std::string(300, '\r') + "\n", std::string(300, '\r')},
    };
    for (const auto& c : cases) {
        std::string t;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n')
                t += text[i];
            else
                t += i + 1 == text.size() ? c.lastLineEnd : c.lineEnd;
        }
        SCOPED_TRACE(std::to_string(c.lineEnd.size()) + " / " + std::to_string(c.lastLineEnd.size()) + " octets of line end");
        // Parses once with exceptions turned into text, so a refusal is reported as its message
        // and ends the test before the reader below is built.
        ASSERT_EQ(failure(t), "no failure");
        srec::CSRecordDatei reader(write(t));
        std::vector<unsigned int> addr;
        const std::vector<Bytes> areas = areasOf(reader, addr);
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0], all);
    }
}

} // namespace
