// The root file logger set-up and the hex formatter.
#include "zadode/utility/LoggerFormatter.h"

#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <string>

using zadode::utility::LoggerFormatter;

TEST(LoggerFormatter, HexIsTwoUpperCaseDigitsPerByteWithBlanks) {
  EXPECT_EQ(LoggerFormatter::toHex({}), "");
  EXPECT_EQ(LoggerFormatter::toHex({0x0A}), "0A");
  EXPECT_EQ(LoggerFormatter::toHex({0x00, 0xFA, 0x12, 0x34, 0x56, 0x78}), "00 FA 12 34 56 78");
  // A null pointer gives an empty string whatever the length says.
  EXPECT_EQ(LoggerFormatter::toHex(nullptr, 3), "");
}

TEST(LoggerFormatter, RootFileLoggerWritesThePatternAndPassesFileProperties) {
  Poco::TemporaryFile dir;
  dir.createDirectories();
  const std::string path = Poco::Path(dir.path(), "log.txt").toString();
  LoggerFormatter formatter;
  // %q is the first letter of the priority, %s the source and %t the text. The root logger's name
  // is empty, so the line starts with "I []".
  formatter.setFormat("%q [%s] %t");
  formatter.initRootFileLogger(path);
  Poco::Logger& root = Poco::Logger::root();
  root.getChannel()->setProperty("rotation", "1 M");
  root.getChannel()->setProperty("purgeCount", "5");
  EXPECT_FALSE(Poco::File(path).exists());  // opened by the first message
  root.setLevel(Poco::Message::PRIO_INFORMATION);
  root.information("File Logger vostrel started.");
  // Closes the file so that the whole line is written out before it is read back.
  root.getChannel()->close();
  Poco::FileInputStream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "I [] File Logger vostrel started.");
  EXPECT_THROW(root.getChannel()->setProperty("no such property", "1"), Poco::Exception);
  // The root logger outlives the test; without this it would keep a channel whose file lies in a
  // directory that TemporaryFile deletes.
  root.setChannel(nullptr);
}
