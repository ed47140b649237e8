// The system-broadcast network-parameter write with an expected sender: only that device's
// answer counts; without one the first answer of any device does, as before.
#include "services/ServiceFixture.h"

#include "zadode/services/NetworkParameterWriteSystemBroadcast.h"
#include "zadode/services/ServicesException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace servicestest;
using zadode::services::NetworkParameterWriteSystemBroadcast;

const char* const kTarget = "00 FA 00 00 00 0B";
const char* const kForeign = "00 FA 00 00 00 63";

class ExpectedSenderTest : public ServiceFixture {
protected:
    void devices(const std::string& targetAnswer, const std::string& foreignAnswer)
    {
        sim.call(std::string(R"({"cmd":"foreign","ia":"1.1.99","sn":")") + kForeign + R"(","answer":")" +
                 foreignAnswer + R"("})");
        sim.call(std::string(R"({"cmd":"sleeper","ia":"1.1.11","sn":")") + kTarget + R"(","answer":")" +
                 targetAnswer + R"(","delay":0.05})");
    }

    // The standby-on value to the target.
    std::vector<unsigned char> value() const { return bytes(std::string(kTarget) + " 02 00 00 00 00"); }

    // The code of what a run raised, 0 for none.
    int run(const std::vector<unsigned char>& expected)
    {
        try {
            NetworkParameterWriteSystemBroadcast service(servicePort);
            if (expected.empty())
                service.run(50001, 72, value());
            else
                service.run(50001, 72, value(), expected);
            return 0;
        } catch (const Poco::Exception& e) {
            return e.code();
        }
    }
};

TEST_F(ExpectedSenderTest, OnlyTheTargetsAnswerCountsWhenOneIsExpected)
{
    struct Case {
        const char* name;
        const char* target;
        const char* foreign;
        bool expectTarget;
        int code;
    } cases[] = {
        {"foreign refusal first, target echoes", "echo", "empty", true, 0},
        {"the same without an expected sender: the first answer counts", "echo", "empty", false, 8206},
        {"target silent, foreign echoes", "never", "echo", true, 8196},
        {"the same without an expected sender", "never", "echo", false, 0},
        {"target refuses", "empty", "echo", true, 8206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices(c.target, c.foreign);
        EXPECT_EQ(c.code, run(c.expectTarget ? bytes(kTarget) : std::vector<unsigned char>()));
        // A late answer of this case must not reach the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sim.flush();
    }
}

} // namespace
