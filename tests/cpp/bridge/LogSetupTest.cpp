// The logging set-up of the serial-port adapter: level clamp and names, the
// start lines, rotation at 1 MiB and at most five archives. Each test runs in
// a process of its own (the root logger and the working directory are
// process-wide).

#include "vostrel/FT12SerialPortJniAdapter.h"

#include <Poco/Channel.h>
#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <unistd.h>

namespace {

TEST(LogSetup, LevelNamesAndClamp) {
    const char* names[] = {"OFF", "PRIO_FATAL", "PRIO_CRITICAL", "PRIO_ERROR", "PRIO_WARNING",
                           "PRIO_NOTICE", "PRIO_INFORMATION", "PRIO_DEBUG", "PRIO_TRACE", "OFF"};
    for (int level = 0; level <= 9; ++level) {
        EXPECT_EQ(FT12SerialPortJniAdapter::getLogLevelDescription(level), names[level]) << level;
    }
    EXPECT_EQ(FT12SerialPortJniAdapter::getLogLevelDescription(-1), "OFF");
    for (int level : {0, -1, 9, 100}) EXPECT_EQ(FT12SerialPortJniAdapter::clampLogLevel(level), 3) << level;
    for (int level = 1; level <= 8; ++level) EXPECT_EQ(FT12SerialPortJniAdapter::clampLogLevel(level), level);
}

TEST(LogSetup, RotatesAtOneMebibyteAndKeepsFiveArchives) {
    Poco::File dir(Poco::TemporaryFile::tempName());
    dir.createDirectories();
    const std::string before = Poco::Path::current();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    Poco::File(dir.path() + "/log").createDirectories();

    FT12SerialPortJniAdapter::setupLogging(0);
    Poco::Logger& root = Poco::Logger::root();
    EXPECT_EQ(root.getLevel(), 3);
    const std::string line(1000, 'x');
    for (int i = 0; i < 8 * 1100; ++i) root.error(line);  // about 8.4 MiB

    const std::string base = dir.path() + "/log/logfile_knxrfstack.txt";
    EXPECT_TRUE(Poco::File(base).exists());
    EXPECT_LE(Poco::File(base).getSize(), 1048576u + 2000u);
    EXPECT_TRUE(Poco::File(base + ".0").exists());
    std::vector<std::string> files;
    Poco::File(dir.path() + "/log").list(files);
    // Eight rotations happened; the purge keeps the five most recent archives.
    EXPECT_EQ(files.size(), 6u) << "the current file and five archives";

    ASSERT_EQ(::chdir(before.c_str()), 0);
    dir.remove(true);
}

// A second set-up leaves one channel: loggers made before it write through
// the new channel at the new level, as loggers made after it do.
TEST(LogSetup, SecondSetUpReplacesTheChannelOfEveryLogger) {
    Poco::File dir(Poco::TemporaryFile::tempName());
    dir.createDirectories();
    const std::string before = Poco::Path::current();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    Poco::File(dir.path() + "/log").createDirectories();

    FT12SerialPortJniAdapter::setupLogging(3);
    Poco::Logger& early = Poco::Logger::get("vostrel.EarlyLogger");
    Poco::Channel::Ptr first = Poco::Logger::root().getChannel();
    ASSERT_EQ(early.getChannel(), first);

    FT12SerialPortJniAdapter::setupLogging(7);
    Poco::Channel::Ptr second = Poco::Logger::root().getChannel();
    EXPECT_NE(second, first);
    EXPECT_EQ(early.getChannel(), second);
    EXPECT_EQ(early.getLevel(), 7);
    EXPECT_EQ(Poco::Logger::get("vostrel.LateLogger").getChannel(), second);

    ASSERT_EQ(::chdir(before.c_str()), 0);
    dir.remove(true);
}

}  // namespace
