// The controller's device-addressed calls against the simulated transceiver: the update-flag
// check, the two device-addressed standby-on forms, what they send, what they answer and the
// priority of each line they log.
#include "objectserver/LogCapture.h"
#include "services/ServiceFixture.h"
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using servicestest::ServiceFixture;

const unsigned short kDevice = 0x1132;  // 1.1.50
const unsigned char kObjectIndex = 3;
// Requests to 1.1.50, from the octet after the TPCI on: the update-flag read, the standby-on
// property write at object index 3, the network-parameter write to 50001/72.
const char* const kFlagRead = "11 00 .. .. .. .. 11 32 .. .. D5 00 DD";
// The 03 must match kObjectIndex, or the writes go uncounted; 48 is property 72 in hex.
const char* const kPropertyWrite = "11 00 .. .. .. .. 11 32 .. .. D7 03 48";
const char* const kParameterWrite = "11 00 .. .. .. .. 11 32 .. .. E4 C3 51 48 02 00 00 00 00";

const char I = 'I';  // information
const char E = 'E';  // error

// All cases run in one fixture instance, so a device or rule left by one case would change the
// answers in the next; reset() has to run between them.
class DeviceAddressedCallsTest : public ServiceFixture {
protected:
    // The device at 1.1.50, with this update flag (none: the property is missing).
    void device(const std::string& flag) {
        // The key 0/221 is object 0, property 221, the 00 DD at the end of kFlagRead.
        std::string properties = flag.empty() ? "{}" : "{\"0/221\":\"" + flag + "\"}";
        sim.call("{\"cmd\":\"device\",\"ia\":\"1.1.50\",\"sn\":\"00 FA 00 00 00 32\",\"properties\":" + properties + "}");
    }
    // The device answers the standby-on property write with no elements: a refusal.
    void refusesTheWrite() {
        // In the data, 03 48 repeats object and property, and 00 01 packs an element count of 0
        // with start index 1. The count of 0 makes it a refusal.
        rule("{\"dst\":\"1.1.50\",\"apdu\":\".. D7 03 48\"}", "[{\"apci\":982,\"data\":\"03 48 00 01\"}]");
    }
    void reset() {
        clearRules();
        sim.call("{\"cmd\":\"del_device\",\"ia\":\"1.1.50\"}");
        sim.flush();
    }
};

// A priority other than information or error becomes '?', which no case expects, so such a line
// fails the comparison.
std::string priorities(const std::vector<std::pair<Poco::Message::Priority, std::string>>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line.first == Poco::Message::PRIO_INFORMATION ? I : line.first == Poco::Message::PRIO_ERROR ? E : '?';
    return out;
}

TEST_F(DeviceAddressedCallsTest, ReadsWritesAnswersAndLogPriorities) {
    typedef DeviceSleepModeControllerJniAdapter Adapter;
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<bool(Adapter&)> call;
        bool result;
        int flagReads;
        int propertyWrites;
        int parameterWrites;
        // A braced list of the letters builds the string: {I, E} is "IE".
        std::string priorities;  // one letter per logged line, in order
    };
    // The inner lambda copies the pointer to a string literal, so it stays valid when a case calls
    // it later.
    auto flag = [this](const char* value) { return [this, value] { device(value); }; };
    auto refusedWith = [this](const char* value) {
        return [this, value] {
            device(value);
            refusesTheWrite();
        };
    };
    auto updateStack = [](Adapter& a) { return a.isUpdateStackInExcecution(kDevice); };
    auto serviceStandby = [](Adapter& a) { return a.sendDeviceServiceStandbyModeOn(kDevice, kObjectIndex); };
    auto deviceStandby = [](Adapter& a) { return a.sendDeviceStandbyModeOn(kDevice); };
    // The flag is compared as a whole: five octets that begin with AA 55 AA 55 do not match and
    // are read a second time. A refused property write leads to a flag read. If the update stack
    // runs, the call is done after one write; otherwise each of three attempts costs one write and
    // two reads, giving 3 and 6.
    const Case cases[] = {
        {"update stack: flag AA 55 AA 55, one read", flag("AA 55 AA 55"), updateStack, true, 1, 0, 0, {I}},
        {"standard firmware: read twice", flag("55 AA 55 AA"), updateStack, false, 2, 0, 0, {I, I}},
        {"five octets that begin with the pattern", flag("AA 55 AA 55 00"), updateStack, false, 2, 0, 0, {I, I}},
        {"no device: information, then error", [] {}, updateStack, false, 2, 0, 0,
         {I, E}},
        {"property write answered", flag("55 AA 55 AA"), serviceStandby, true, 0, 1, 0, {I}},
        {"refused while the update stack runs: done, no line for the refusal", refusedWith("AA 55 AA 55"),
         serviceStandby, true, 1, 1, 0, {I}},
        {"refused in the standard firmware: three writes, two reads each", refusedWith("55 AA 55 AA"),
         serviceStandby, false, 6, 3, 0, {I, I, I, I, I, I, I, I, E}},
        {"network-parameter write: three in a row", flag("55 AA 55 AA"), deviceStandby, true, 0, 0, 3, {I, I, I}},
        {"second write refused by the transceiver: the attempt starts again",
         [this] {
             device("55 AA 55 AA");
             // The first write is confirmed and the second refused, which ends the attempt after
             // two frames. The next attempt sends its three, so five go out in total.
             sim.ldataCon("positive", 1, 0, kParameterWrite);
             sim.ldataCon("negative", 1, 0, kParameterWrite);
         },
         deviceStandby, true, 0, 0, 5, {I, E, I, I, I}},
        {"every write refused by the transceiver", [this] {
             device("55 AA 55 AA");
             // Each of the three attempts stops at its first refused write, so three frames go out
             // and not nine.
             sim.ldataCon("negative", 3, 0, kParameterWrite);
         },
         deviceStandby, false, 0, 0, 3, {E, E, E}},
    };
    Adapter adapter(port);
    LogCapture log("vostrel.DeviceSleepModeControllerJniAdapter", Poco::Message::PRIO_INFORMATION);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // Drops lines logged during the set-up, so only those of the call are compared.
        log.take();
        const std::size_t since = sim.mark();
        EXPECT_EQ(c.result, c.call(adapter));
        EXPECT_EQ(c.flagReads, static_cast<int>(sim.hostCemi(kFlagRead, since).size()));
        EXPECT_EQ(c.propertyWrites, static_cast<int>(sim.hostCemi(kPropertyWrite, since).size()));
        EXPECT_EQ(c.parameterWrites, static_cast<int>(sim.hostCemi(kParameterWrite, since).size()));
        EXPECT_EQ(c.priorities, priorities(log.take()));
        // The EXPECT checks above do not return, so a failing case is still cleaned up before the
        // next one.
        reset();
    }
}

}  // namespace
