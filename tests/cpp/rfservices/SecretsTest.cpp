// Keys of the authorisation and key-write services never reach a log line,
// at any level, whether the exchange succeeds or fails, nor the text of the
// service's properties.
#include "RfFixture.h"

#include "zadode/services/AuthorizeRequest.h"
#include "zadode/services/KeyWrite.h"
#include "zadode/services/ServicesException.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>

#include <mutex>

using namespace rftest;
using namespace zadode::services;

namespace {

// Collects the library's log output in memory so that the test can search it for two known keys.
// The test attaches this channel to the loggers, drives one successful and three failing
// exchanges, then looks for each key in several spellings in the log and the services' property
// text. The lock covers both appending and copying, so a thread may log while the test reads.
class Capture : public Poco::Channel {
public:
    void log(const Poco::Message& msg) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ += msg.getSource() + ": " + msg.getText() + "\n";
    }
    std::string text()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

// The ways a 32-bit key could be written.
std::vector<std::string> renderings(unsigned int key)
{
    // The longest form, spaced, takes 11 characters and the terminator, so 16 is enough.
    char hex[16], lower[16], spaced[16];
    std::snprintf(hex, sizeof hex, "%08X", key);
    std::snprintf(lower, sizeof lower, "%08x", key);
    std::snprintf(spaced, sizeof spaced, "%02X %02X %02X %02X", key >> 24, (key >> 16) & 0xFF, (key >> 8) & 0xFF,
        key & 0xFF);
    // For 0x1A2B3C4D this gives 1A2B3C4D, 1a2b3c4d, 1A 2B 3C 4D and 439041101.
    return {hex, lower, spaced, std::to_string(key)};
}

} // namespace

class Secrets : public ServiceFixture {};

TEST_F(Secrets, KeysAppearInNoLogLineAtAnyLevel)
{
    Poco::AutoPtr<Capture> capture(new Capture);
    Poco::Logger::setChannel("", capture);
    // The empty name addresses the root logger and those below it; trace is the lowest level, so
    // no message is filtered out before it reaches the channel.
    Poco::Logger::setLevel("", Poco::Message::PRIO_TRACE);

    const unsigned int authorizeKey = 0x1A2B3C4D;
    const unsigned int writtenKey = 0x5E6F7A8B;
    // The last argument limits the rule to one answer, which lets the second identical request
    // time out.
    rule(R"({"apci":977})", R"({"src":"1.1.5","apci":978,"data":"01"})", 1);
    AuthorizeRequest authorize(servicePort);
    EXPECT_TRUE(authorize.run(0x1105, authorizeKey));
    EXPECT_THROW(authorize.run(0x1105, authorizeKey), ResponseTimeoutException); // nobody answers now
    sim.ldataCon("negative");
    KeyWrite keyWrite(servicePort);
    EXPECT_THROW(keyWrite.run(0x1105, 1, writtenKey), NegativeConfirmException);
    // Shortened so that the confirmation withheld next is given up on quickly.
    port->setLDataConfirmTimeout(100);
    sim.ldataCon("none");
    EXPECT_THROW(keyWrite.run(0x1105, 1, writtenKey), Poco::Exception);

    const std::string logged = capture->text() + authorize.toString() + keyWrite.toString();
    // Without this, an empty capture would pass the key search below; the text comes from the
    // unconfirmed send.
    EXPECT_NE(std::string::npos, capture->text().find("L_Data.con timeout")) << "nothing was captured";
    Poco::Logger::setLevel("", Poco::Message::PRIO_ERROR);
    for (unsigned int key : {authorizeKey, writtenKey})
        for (const std::string& text : renderings(key))
            EXPECT_EQ(std::string::npos, logged.find(text)) << text << " in:\n" << logged;
    // The sends themselves carried the keys.
    EXPECT_FALSE(sim.hostCemi("11 00 .. .. .. .. 11 05 06 03 D1 00 1A 2B 3C 4D").empty());
}
