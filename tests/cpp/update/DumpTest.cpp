// The engine's and the record's dumps on the root logger.
#include "updateClient/dllMain.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Captures what the engine and a device record write to the root logger and compares it with
// expected text. A collecting channel stands in for the root's own while the dumps run, and the
// expectations then search the collected lines for exact matches. The collector's two methods
// share one mutex, so a line logged on another thread can't disturb a search.
class Lines : public Poco::Channel {
public:
    void log(const Poco::Message& msg) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(msg.getText());
    }
    bool has(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& l : lines)
            if (l == text)
                return true;
        return false;
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(Dumps, EngineAndRecordsWriteTheirLines)
{
    Poco::Logger& root = Poco::Logger::root();
    Poco::AutoPtr<Lines> lines(new Lines);
    // The second argument makes this handle take its own reference, so the old channel outlives
    // setChannel, which drops the logger's reference to it.
    Poco::AutoPtr<Poco::Channel> before(root.getChannel(), true);
    const int level = root.getLevel();
    root.setChannel(lines);
    root.setLevel(Poco::Message::PRIO_INFORMATION);

    CUpdate engine;
    p_ICDeviceType rec(CreateCDeviceClassInstance(std::vector<unsigned char>{0, 0xFA, 1, 2, 3, 4}, 0x1105));
    engine.addDevice(rec->p_getInstance());
    engine.dump();
    engine.dumpDevices();

    // The logger is process-wide, so it is restored before the checks. The collector stays
    // readable through its own handle.
    root.setChannel(before);
    root.setLevel(level);
    EXPECT_TRUE(lines->has("--------------------------------- update status ---------------------------------"));
    EXPECT_TRUE(lines->has("serial connection       : closed"));
    EXPECT_TRUE(lines->has("number of devices       : 0x00000001"));
    EXPECT_TRUE(lines->has("update condition        : SUBTYPE_UNDEFINED"));
    EXPECT_TRUE(lines->has("CUpdate::addDevice, new device added"));
    EXPECT_TRUE(lines->has("# of devices : 1"));
    EXPECT_TRUE(lines->has("device no : 0"));
    EXPECT_TRUE(lines->has("serialNumber            : 0x0(0) 0xfa(250) 0x1(1) 0x2(2) 0x3(3) 0x4(4) "));
    EXPECT_TRUE(lines->has("individual address      : 0x1105"));
    EXPECT_TRUE(lines->has("error : device not available"));
    EXPECT_TRUE(lines->has("device is not available"));
    EXPECT_TRUE(lines->has("blocksWithTransmissionErrors : empty vec"));
}

} // namespace
