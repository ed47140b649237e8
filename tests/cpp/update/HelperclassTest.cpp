// The engine's conversions and condition names, and the stop-watch lines.
#include "updateClient/CStopTimer.h"
#include "updateClient/helperclass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

// Pins down the exact results of the conversion helpers, the condition texts and the stop-watch's
// log. Most checks give a literal input and its full expected output, including padding, trailing
// spaces and what happens to short or unparsable input. The file tests work on temporary files
// that they create and that are gone again at the end.
typedef std::vector<unsigned char> Bytes;

TEST(Helperclass, Int2HexWidthsFollowTheTypes)
{
    // Unprefixed output is zero-padded to a minimum width: 3 digits for short, 4 for unsigned
    // short, 7 for int and 8 for unsigned int. The signed widths are one digit less, but a
    // negative value still shows in full, so short -1 gives ffff.
    EXPECT_EQ(helperclass::int2hex(static_cast<short>(26), false), "01a");
    EXPECT_EQ(helperclass::int2hex(static_cast<unsigned short>(26), false), "001a");
    EXPECT_EQ(helperclass::int2hex(26, false), "000001a");
    EXPECT_EQ(helperclass::int2hex(26u, false), "0000001a");
    EXPECT_EQ(helperclass::int2hex(static_cast<unsigned char>(26), false), "1a");
    EXPECT_EQ(helperclass::int2hex(static_cast<unsigned char>(5), true), "0x5");
    EXPECT_EQ(helperclass::int2hex(static_cast<short>(-1), false), "ffff");
    EXPECT_EQ(helperclass::int2hex(-1, false), "ffffffff");
}

TEST(Helperclass, GetAddrTakesHexPairsOnly)
{
    EXPECT_EQ(helperclass::getAddr("12:34:56:78:9a:bc", 6), (Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}));
    EXPECT_EQ(helperclass::getAddr(" 1234 ", 6), (Bytes{0x12, 0x34, 0, 0, 0, 0}));
    // The g is skipped and the digits around it pair up as 0x12. In the next check the unpaired 3
    // is dropped and its octet stays 0.
    EXPECT_EQ(helperclass::getAddr("1g2", 1), (Bytes{0x12}));
    EXPECT_EQ(helperclass::getAddr("123", 2), (Bytes{0x12, 0}));
    EXPECT_EQ(helperclass::getAddr("", 4), Bytes(4, 0));
}

TEST(Helperclass, VectorConversions)
{
    // The first octet is the most significant, and octets after the fourth are ignored.
    EXPECT_EQ(helperclass::stdVecToUnsignedInt(Bytes{1, 2, 3, 4, 5}), 0x01020304u);
    EXPECT_EQ(helperclass::unsignedIntToStdVec(0x01020304u), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(helperclass::stdVecToUnsignedShort(Bytes{}), 0);
    EXPECT_EQ(helperclass::getIntFromResVec(Bytes{0xAA, 1, 2}, 1, 2), 0x0102u);
    // Starting at index 2 only one octet is left; the missing one counts as 0, so 2 becomes
    // 0x0200.
    EXPECT_EQ(helperclass::getIntFromResVec(Bytes{0xAA, 1, 2}, 2, 2), 0x0200u);
    EXPECT_EQ(helperclass::getVecFromResVec(Bytes{1}, 0, 3), (Bytes{1, 0, 0}));
    EXPECT_EQ(helperclass::getIntegerFromString(" 0x1F "), 31);
    EXPECT_EQ(helperclass::getIntegerFromString("42"), 42);
    EXPECT_EQ(helperclass::getIntegerFromString("zz"), 0);
}

TEST(Helperclass, TextsOfVectorsAndConditions)
{
    // Only the first octet gets the 0x prefix, none is padded, and a space follows each one, the
    // last included.
    EXPECT_EQ(helperclass::getStrFromVec(Bytes{0x01, 0xAB, 0x00}), "0x1 ab 0 ");
    EXPECT_EQ(helperclass::getStrFromVec(Bytes{}), "");
    Bytes dump{10, 255};
    EXPECT_EQ(helperclass::dumpUCharVec(dump), "0xa(10) 0xff(255) ");
    Bytes none;
    EXPECT_EQ(helperclass::dumpUCharVec(none), "empty vec");
    EXPECT_EQ(helperclass::getStrFromShortVec(std::vector<unsigned short>{0x1a}), "0x001a ");
    EXPECT_EQ(helperclass::getCondString(0x1F), "BLOCK_DATA");
    EXPECT_EQ(helperclass::getCondString(0x20), "unknown condition");
    EXPECT_EQ(helperclass::getCondString(0xFF), "no error");
    EXPECT_EQ(helperclass::getCondString(0x2E), "UPD_STACK_RUNNING_AFTER_RESET");
    EXPECT_EQ(helperclass::getCondString(0x1FF), "unknown condition");
}

TEST(Helperclass, FileExists)
{
    // mkstemp overwrites the X characters with the name it chose, so the path must be a writable
    // array.
    char path[] = "/tmp/update_helper_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(helperclass::fileExists(path));
    unlink(path);
    EXPECT_FALSE(helperclass::fileExists(path));
    EXPECT_FALSE(helperclass::fileExists(nullptr));
}

TEST(StopTimer, AppendsTimeStampedLinesAndDeletesItsFile)
{
    char path[] = "/tmp/update_timer_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    NStopTimer::CStopTimer timer(path, "flash");
    timer.start();
    timer.print();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The whole text must match, so exactly these two lines are allowed. The elapsed 0 holds
    // because start and print run directly after each other.
    const std::regex lines(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] flash timer started\n)"
                           R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] flash time elapsed : 0 seconds\n)");
    EXPECT_TRUE(std::regex_match(text.str(), lines)) << text.str();
    timer.deleteLogFile();
    EXPECT_FALSE(helperclass::fileExists(path));
}

} // namespace
