// The logging set-up of the serial-port adapter: level clamp and names, the
// start lines, rotation at 1 MiB and at most five archives, and the one log
// channel that every set-up reconfigures while other threads log. Each test
// runs in a process of its own (the root logger and the working directory
// are process-wide).

#include "vostrel/FT12SerialPortJniAdapter.h"

#include <Poco/Channel.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// Makes a fresh directory with a "log" directory in it and enters it; leaves
// and removes it when the test ends.
class LogDirectory {
public:
    LogDirectory() : dir(Poco::TemporaryFile::tempName()), before(Poco::Path::current()) {
        Poco::File(dir.path() + "/log").createDirectories();
        EXPECT_EQ(::chdir(dir.path().c_str()), 0);
    }
    ~LogDirectory() {
        EXPECT_EQ(::chdir(before.c_str()), 0);
        dir.remove(true);
    }
    std::string file() const { return dir.path() + "/log/logfile_knxrfstack.txt"; }
    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        Poco::FileInputStream in(file());
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }

private:
    Poco::File dir;
    const std::string before;
};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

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
    LogDirectory dir;
    FT12SerialPortJniAdapter::setupLogging(0);
    Poco::Logger& root = Poco::Logger::root();
    EXPECT_EQ(root.getLevel(), 3);
    const std::string line(1000, 'x');
    for (int i = 0; i < 8 * 1100; ++i) root.error(line);  // about 8.4 MiB

    const std::string base = dir.file();
    EXPECT_TRUE(Poco::File(base).exists());
    EXPECT_LE(Poco::File(base).getSize(), 1048576u + 2000u);
    EXPECT_TRUE(Poco::File(base + ".0").exists());
    std::vector<std::string> files;
    Poco::File(Poco::Path(base).parent()).list(files);
    // Eight rotations happened; the purge keeps the five most recent archives.
    EXPECT_EQ(files.size(), 6u) << "the current file and five archives";
}

// A second set-up keeps the one channel: loggers made before it and after it
// write through that channel, at the new level.
TEST(LogSetup, SecondSetUpKeepsTheOneChannelOfEveryLogger) {
    LogDirectory dir;
    FT12SerialPortJniAdapter::setupLogging(3);
    Poco::Logger& early = Poco::Logger::get("vostrel.EarlyLogger");
    Poco::Channel::Ptr first = Poco::Logger::root().getChannel();
    ASSERT_TRUE(first);
    ASSERT_EQ(early.getChannel(), first);

    FT12SerialPortJniAdapter::setupLogging(7);
    EXPECT_EQ(Poco::Logger::root().getChannel(), first);
    EXPECT_EQ(early.getChannel(), first);
    EXPECT_EQ(early.getLevel(), 7);
    EXPECT_EQ(Poco::Logger::get("vostrel.LateLogger").getChannel(), first);
}

// Each set-up points the channel at the log directory of the working
// directory it finds; the file opens with the next message.
TEST(LogSetup, SetUpInAnotherWorkingDirectoryWritesThere) {
    {
        LogDirectory first;
        FT12SerialPortJniAdapter::setupLogging(6);
        Poco::Logger::get("vostrel.Writer").error("first");
        EXPECT_EQ(first.lines().size(), 3u);
        {
            LogDirectory second;
            FT12SerialPortJniAdapter::setupLogging(6);
            Poco::Logger::get("vostrel.Writer").error("second");
            const std::vector<std::string> lines = second.lines();
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_TRUE(endsWith(lines[0], "[] File Logger vostrel started.")) << lines[0];
            EXPECT_TRUE(endsWith(lines[1], "[] Log-Level = PRIO_INFORMATION")) << lines[1];
            EXPECT_TRUE(endsWith(lines[2], "[vostrel.Writer] second")) << lines[2];
        }
        EXPECT_EQ(first.lines().size(), 3u);
    }
}

// Set-ups on one thread while others log through loggers of every kind, made
// before the first set-up, by it and during the set-ups: no message runs in
// a channel that a set-up freed (the sanitizer build reports any), and every
// message reaches the file.
TEST(LogSetup, SetUpsWhileOtherThreadsLog) {
    LogDirectory dir;
    Poco::Logger::get("knx.EarlyLogger");
    FT12SerialPortJniAdapter::setupLogging(3);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t, &stop, &written, &finished] {
            const std::string names[] = {"knx.EarlyLogger", "zadode.access.Writer", "vostrel.Writer" + std::to_string(t)};
            // Bounded, so that the file stays below its 1 MiB rotation however
            // slowly the set-ups run: every message is then in the one file.
            for (int i = 0; !stop && i < 3000; ++i) {
                Poco::Logger::get(names[i % 3]).error("message");
                ++written;
            }
            ++finished;
        });
    }
    // Set-ups go on while the writers write (and at most 2000 of them, whose
    // own lines keep the file below its rotation too).
    for (int i = 0; i < 2000 && (i < 200 || finished < 4); ++i)
        FT12SerialPortJniAdapter::setupLogging(i % 2 == 0 ? 3 : 4);
    stop = true;
    for (std::thread& w : writers) w.join();

    FT12SerialPortJniAdapter::setupLogging(3);
    int messages = 0;
    for (const std::string& line : dir.lines()) {
        if (endsWith(line, "] message")) ++messages;
    }
    EXPECT_EQ(messages, written.load());
}

}  // namespace
