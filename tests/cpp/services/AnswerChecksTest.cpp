// Answers that a service must refuse, each with its exception and text, and
// inputs refused before anything is sent.
#include "ServiceFixture.h"

#include "zadode/services/Services.h"

#include <functional>

using namespace servicestest;
using namespace zadode::services;

namespace {

// A case's lambda takes this pointer by const reference and builds its service from it, so every
// case in a table runs on the fixture's one service port.
typedef std::shared_ptr<ServicePort> Port;

// The exception a run must end in: its code and display text.
struct Failure {
    // 0 stands for a run that ended normally. Every case in both tables expects a nonzero code, so
    // a service that wrongly accepts its answer or input cannot pass.
    int code;
    // Poco builds this from the exception's name, followed by a colon and the message if there is
    // one. "Device error: ObjectIndex mismatch" therefore checks both parts, while "Negative
    // Response" is a name without a message.
    std::string displayText;
};

// Turns the outcome of a run into a value, so that the tests can compare code and text separately
// and go on to the next case. Only Poco exceptions are converted; any other type passes through
// and ends the whole test instead of one case.
Failure failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Poco::Exception& e) {
        return Failure{e.code(), e.displayText()};
    }
    // The text makes a missing exception readable in the failure output, next to the text that was
    // expected.
    return Failure{0, "no exception"};
}

// Builds the display text that goes with code 8198 in the answer table. It serves the length and
// size errors there too, not only fields that differ from the request.
std::string mismatch(const char* what)
{
    return std::string("Device error: ") + what;
}

// At namespace scope, so that lambdas with an empty capture list can use it. The replies in the
// "not taken over" cases carry 00 FA 11 22 33 44 and have to match this value to get past the
// serial number check; those meant to fail that check end in 45.
const std::vector<unsigned char> kSerialBytes = bytes(kSerial);

} // namespace

// Adds nothing to the base and only gives the suite its own name. GoogleTest creates a new fixture
// object for each TEST_F, so members changed in one test do not carry over to the other.
class AnswerChecks : public ServiceFixture {};

// Each case scripts one reply to the service's request, runs the service and compares the
// exception. Most replies are well formed and differ from the request in a single field, so the
// expected text shows which comparison refused them. The requests go to 0x1105, which is 1.1.5 in
// the replies: four bits, four bits and eight bits.
TEST_F(AnswerChecks, RefusedAnswersRaiseTheirExceptions)
{
    struct Case {
        // Only labels the failure output; the services never see it.
        const char* name;
        // Picks the request that gets the reply. In the two "not taken over" cases this is the
        // read that follows the write: the same codes, 988 and 1004, script the plain serial
        // number reads further up. The reply then reports an address other than the one written,
        // for example 1.1.7 (0x1107) after writing 0x1106, which gives 8203.
        const char* match;
        // The data octets follow the request's layout. For user memory these are the number, two
        // address octets and the content: a read of 2 octets at 0x100 refuses "02 01 01 AA BB" for
        // its address 0x101 and "01 01 00 AA" for its number 1. "00 01 00" has number 0, which
        // counts as a negative response and not as a wrong number.
        const char* reply;
        // Receives the port as an argument, so the lambdas need no capture and one lambda can
        // serve several cases.
        std::function<void(const Port&)> run;
        int code;
        // A std::string and not a pointer, because mismatch() returns a temporary that the table
        // has to keep.
        std::string text;
    };
    // Asks for one element from index 1 of property 11 in object 1, so a fitting answer starts
    // with 01 0B 10 01: object, property, then four bits of count and twelve bits of start index.
    // The cases change one octet each: 02 for the object, 0C for the property, 02 for the index,
    // and 00 for the count, which means no elements and gives 8206.
    const auto pvRead = [](const Port& p) { PropertyValueRead(p).run(0x1105, 1, 11, 1, 1); };
    // A fitting answer starts with 00 12 3C, for object type 0x0012 and property 60. FF in place
    // of the property marks a negative answer: FF FF FF gives 8199 and 00 12 FF gives 8200. 00 13
    // FF names another object type, so it gets the general 8206. Without the FF, a differing field
    // is a mismatch, as with 00 13 3C or 00 12 3D.
    const auto npRead = [](const Port& p) { NetworkParameterReadDevice(p).run(0x1105, 0x0012, 60, {0x01}); };
    // Takes no device address, since the write goes to everyone. Its replies are therefore marked
    // as system broadcast and carry a sender serial number, but their data is judged as for
    // npRead: 00 12 FF gives 8200, and 3B (59) instead of 60 is a mismatch.
    const auto npWriteSb = [](const Port& p) { NetworkParameterWriteSystemBroadcast(p).run(0x0012, 60, {0x01}); };
    // Some later cases fail on length, not on content. After the four header octets, the
    // programming mode must have exactly one octet and the download counter two, so "00 01" and
    // "05" are refused. In the serial number read, C3 51 43 repeats object type 50001 and property
    // 67 correctly; only the serial number in the data, ending in 45, disagrees with the sender's,
    // ending in 44.
    const Case cases[] = {
        {"ObjectIndex", R"({"apci":981})", R"({"src":"1.1.5","apci":982,"data":"02 0B 10 01 00"})", pvRead, 8198,
         mismatch("ObjectIndex mismatch")},
        {"PropertyId", R"({"apci":981})", R"({"src":"1.1.5","apci":982,"data":"01 0C 10 01 00"})", pvRead, 8198,
         mismatch("PropertyId mismatch")},
        {"StartIndex", R"({"apci":981})", R"({"src":"1.1.5","apci":982,"data":"01 0B 10 02 00"})", pvRead, 8198,
         mismatch("StartIndex mismatch")},
        {"no elements", R"({"apci":981})", R"({"src":"1.1.5","apci":982,"data":"01 0B 00 01"})", pvRead, 8206,
         "Negative Response"},
        {"written data not echoed", R"({"apci":983})", R"({"src":"1.1.5","apci":982,"data":"01 0B 10 01 07"})",
         [](const Port& p) { PropertyValueWrite(p).run(0x1105, 1, 11, 1, 1, {0x08}); }, 8198,
         mismatch("Data mismatch")},
        {"PropertyIndex", R"({"apci":984})", R"({"src":"1.1.5","apci":985,"data":"00 0B 01 12 00 01 31"})",
         [](const Port& p) { PropertyDescriptionRead(p).run(0x1105, 0, 11, 0); }, 8198,
         mismatch("PropertyIndex mismatch")},
        {"description of no elements", R"({"apci":984})", R"({"src":"1.1.5","apci":985,"data":"00 0B 00 12 00 00 31"})",
         [](const Port& p) { PropertyDescriptionRead(p).run(0x1105, 0, 11, 0); }, 8206, "Negative Response"},
        {"memory of no octets", R"({"apci":704})", R"({"src":"1.1.5","apci":705,"data":"00 01 00"})",
         [](const Port& p) { UserMemoryRead(p).run(0x1105, 0x100, 2); }, 8206, "Negative Response"},
        {"memory address", R"({"apci":704})", R"({"src":"1.1.5","apci":705,"data":"02 01 01 AA BB"})",
         [](const Port& p) { UserMemoryRead(p).run(0x1105, 0x100, 2); }, 8198, mismatch("Address mismatch")},
        {"memory number", R"({"apci":704})", R"({"src":"1.1.5","apci":705,"data":"01 01 00 AA"})",
         [](const Port& p) { UserMemoryRead(p).run(0x1105, 0x100, 2); }, 8198, mismatch("Number mismatch")},
        {"memory written data", R"({"apci":706})", R"({"src":"1.1.5","apci":705,"data":"01 01 00 AB"})",
         [](const Port& p) { UserMemoryWrite(p).run(0x1105, 0x100, {0xAA}); }, 8198, mismatch("Data mismatch")},
        {"function object index", R"({"apci":711})", R"({"src":"1.1.5","apci":713,"data":"04 3F 00"})",
         [](const Port& p) { FunctionPropertyCommand(p).run(0x1105, 3, 63, {0x01}); }, 8198,
         mismatch("ObjectIndex mismatch")},
        {"function without return code", R"({"apci":712})", R"({"src":"1.1.5","apci":713,"data":"03 3F"})",
         [](const Port& p) { FunctionPropertyStateRead(p).run(0x1105, 3, 63, {0x01}); }, 8206, "Negative Response"},
        {"object type not supported", R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"FF FF FF"})", npRead,
         8199, "The object type is not supported by the remote device"},
        {"property not supported", R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"00 12 FF"})", npRead, 8200,
         "The PID is not supported by the remote device"},
        {"other negative answer", R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"00 13 FF"})", npRead, 8206,
         "Negative Response"},
        {"network parameter object type", R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"00 13 3C 01"})",
         npRead, 8198, mismatch("ObjectType mismatch")},
        {"network parameter property", R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"00 12 3D 01"})",
         npRead, 8198, mismatch("PropertyId mismatch")},
        {"system broadcast write, property not supported", R"({"apci":996})",
         R"({"src":"1.1.5","apci":987,"data":"00 12 FF","system_broadcast":true,"sn":"00 FA 11 22 33 44"})", npWriteSb,
         8200, "The PID is not supported by the remote device"},
        {"system broadcast write, property", R"({"apci":996})",
         R"({"src":"1.1.5","apci":987,"data":"00 12 3B 00","system_broadcast":true,"sn":"00 FA 11 22 33 44"})",
         npWriteSb, 8198, mismatch("PropertyId mismatch")},
        {"serial number read of another sender", R"({"apci":986})",
         R"({"src":"1.1.5","apci":987,"data":"C3 51 43 00 FA 11 22 33 45","system_broadcast":true,"sn":"00 FA 11 22 33 44"})",
         [](const Port& p) { NetworkParameterReadSystemBroadcast(p).run(50001, 67, {0x00}); }, 8198,
         mismatch("SerialNumber mismatch")},
        {"object indexes without instances", R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"00 12 1D 01"})",
         [](const Port& p) { ObjectIndexRead(p).run(0x1105, 0x0012, 1, 2); }, 8198,
         mismatch("Invalid telegram length")},
        {"descriptor 0 not supported", R"({"apci":768})", R"({"src":"1.1.5","apci":895})",
         [](const Port& p) { DeviceDescriptorType0Read(p).run(0x1105); }, 8206, "Negative Response"},
        {"descriptor 2 not supported", R"({"apci":770})", R"({"src":"1.1.5","apci":895})",
         [](const Port& p) { DeviceDescriptorType2Read(p).run(0x1105); }, 8206, "Negative Response"},
        {"descriptor 2 too short", R"({"apci":770})", R"({"src":"1.1.5","apci":834,"data":"00 83 12 34"})",
         [](const Port& p) { DeviceDescriptorType2Read(p).run(0x1105); }, 8198,
         mismatch("Invalid A_DeviceDescriptorType2_Response telegram.")},
        {"programming mode of two octets", R"({"apci":981})", R"({"src":"1.1.5","apci":982,"data":"00 36 10 01 00 01"})",
         [](const Port& p) { ReadProgMode(p).run(0x1105); }, 8198,
         mismatch("Expected data size is 1 (PDT_BITSET8)")},
        {"download counter of one octet", R"({"apci":981})", R"({"src":"1.1.5","apci":982,"data":"00 1E 10 01 05"})",
         [](const Port& p) { ReadDownloadCounter(p).run(0x1105); }, 8198,
         mismatch("Expected data size is 2 (PDT_UNSIGNED_INT)")},
        {"individual address of another serial number", R"({"apci":988})",
         R"({"src":"1.1.5","dst":"0.0.0","group":true,"apci":989,"data":"00 FA 11 22 33 45 00 00 00 00"})",
         [](const Port& p) { IndividualAddressSerialNumberRead(p).run(kSerialBytes); }, 8198,
         mismatch("SerialNumber mismatch")},
        {"domain address of another serial number", R"({"apci":1004})",
         R"({"src":"1.1.5","apci":1005,"data":"00 FA 11 22 33 45 00 00 DE AD 00 01","system_broadcast":true,"sn":"00 FA 11 22 33 45"})",
         [](const Port& p) { DomainAddressSerialNumberRead(p).run(kSerialBytes); }, 8198,
         mismatch("SerialNumber mismatch")},
        {"individual address not taken over", R"({"apci":988})",
         R"({"src":"1.1.7","dst":"0.0.0","group":true,"apci":989,"data":"00 FA 11 22 33 44 00 00 00 00"})",
         [](const Port& p) { IndividualAddressSerialNumberWrite(p).run(kSerialBytes, 0x1106, true); }, 8203,
         "Writing individual address failed"},
        {"domain address not taken over", R"({"apci":1004})",
         R"({"src":"1.1.5","apci":1005,"data":"00 FA 11 22 33 44 00 00 DE AD 00 02","system_broadcast":true,"sn":"00 FA 11 22 33 44"})",
         [](const Port& p) { DomainAddressSerialNumberWrite(p).run(kSerialBytes, bytes(kDomain), true); }, 8204,
         "Writing domain address failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be in place before the run, which sends the request and waits for its answer.
        rule(c.match, c.reply);
        const Failure f = failureOf([&] { c.run(servicePort); });
        // EXPECT and not ASSERT, so that a failing case still reaches clearRules() and the
        // remaining cases run.
        EXPECT_EQ(c.code, f.code);
        EXPECT_EQ(c.text, f.displayText);
        // Neighbouring cases match the same request, such as the first four with 981, so a rule
        // left behind could answer for the next case.
        clearRules();
    }
}

// Scripts no replies, because each run should end in its input check before there is a request to
// answer. Every case expects code 8197, and the text must name the refused parameter.
TEST_F(AnswerChecks, RefusedInputsSendNothing)
{
    struct Case {
        std::function<void(const Port&)> run;
        // The end of the expected text, after "Invalid input parameter: ". It tells apart inputs
        // of the same service, so a case that is refused for the wrong parameter fails.
        const char* key;
    };
    const std::vector<unsigned char> none;
    // Lengths the services refuse. Five and seven lie on either side of the six octets of a serial
    // number or domain address. Eleven is too long for property data, twelve for user memory, test
    // info and network parameter values, and thirteen for function property data. With user
    // memory, eleven appears only next to a bad device or memory address, where that address is
    // what must be reported.
    const std::vector<unsigned char> eleven(11, 0), twelve(12, 0), thirteen(13, 0), five(5, 0), seven(7, 0);
    // As a signed 32-bit number this is -2147483648; the 0xFFFFFFFF used in one case below is -1.
    const unsigned int tooLong = 0x80000000u; // 2^31 ms, or a negative wait from Java
    // Many values sit just outside a limit: start index 4096 needs a thirteenth bit, memory
    // address 0x100000 a twenty-first, and types 0 and 3 enclose the accepted 1 and 2. A start
    // domain address above the end is reported as the start. Erase code 3 with channel 1 is
    // refused for the channel, not for the code. The lambdas with [&] refer to the vectors above,
    // which outlive the loop.
    const Case cases[] = {
        {[](const Port& p) { PropertyValueRead(p).run(0, 0, 11, 1, 1); }, "input.IndividualAddress"},
        {[](const Port& p) { PropertyValueRead(p).run(0x1105, 0, 0, 1, 1); }, "input.PropertyId"},
        {[](const Port& p) { PropertyValueRead(p).run(0x1105, 0, 11, 0, 1); }, "input.NumberOfElements"},
        {[](const Port& p) { PropertyValueRead(p).run(0x1105, 0, 11, 11, 1); }, "input.NumberOfElements"},
        {[](const Port& p) { PropertyValueRead(p).run(0x1105, 0, 11, 1, 4096); }, "input.StartIndex"},
        {[&](const Port& p) { PropertyValueWrite(p).run(0x1105, 0, 11, 1, 1, none); }, "input.Data"},
        {[&](const Port& p) { PropertyValueWrite(p).run(0x1105, 0, 11, 1, 1, eleven); }, "input.Data"},
        {[](const Port& p) { PropertyDescriptionRead(p).run(0, 0, 11, 0); }, "input.IndividualAddress"},
        {[](const Port& p) { UserMemoryRead(p).run(0, 0x100, 1); }, "input.IndividualAddress"},
        {[&](const Port& p) { UserMemoryWrite(p).run(0, 0x100, eleven); }, "input.IndividualAddress"},
        {[](const Port& p) { FunctionPropertyCommand(p).run(0, 3, 63, {1}); }, "input.IndividualAddress"},
        {[](const Port& p) { FunctionPropertyStateRead(p).run(0, 3, 63, {1}); }, "input.IndividualAddress"},
        {[](const Port& p) { UserMemoryRead(p).run(0x1105, 0x100000, 1); }, "input.Address"},
        {[](const Port& p) { UserMemoryRead(p).run(0x1105, 0x100, 0); }, "input.Number"},
        {[](const Port& p) { UserMemoryRead(p).run(0x1105, 0x100, 12); }, "input.Number"},
        {[&](const Port& p) { UserMemoryWrite(p).run(0x1105, 0x100, twelve); }, "input.Data"},
        {[&](const Port& p) { UserMemoryWrite(p).run(0x1105, 0x100000, eleven); }, "input.Address"},
        {[](const Port& p) { FunctionPropertyCommand(p).run(0x1105, 3, 0, {1}); }, "input.PropertyId"},
        {[&](const Port& p) { FunctionPropertyCommand(p).run(0x1105, 3, 63, thirteen); }, "input.Data"},
        {[&](const Port& p) { FunctionPropertyStateRead(p).run(0x1105, 3, 63, none); }, "input.Data"},
        {[](const Port& p) { NetworkParameterReadDevice(p).run(0x1105, 18, 0, {1}); }, "input.PropertyId"},
        {[&](const Port& p) { NetworkParameterReadDevice(p).run(0x1105, 18, 60, twelve); }, "input.TestInfo"},
        {[&](const Port& p) { NetworkParameterWriteDevice(p).run(0x1105, 18, 60, none); }, "input.Value"},
        {[](const Port& p) { ObjectIndexRead(p).run(0, 18, 1, 2); }, "input.IndividualAddress"},
        {[](const Port& p) { DeviceDescriptorType2Read(p).run(0); }, "input.IndividualAddress"},
        {[](const Port& p) { RestartDeviceType1(p).run(0x1105, 7, 0); }, "input.EraseCode"},
        {[](const Port& p) { RestartDeviceType1(p).run(0x1105, 3, 1); }, "input.ChannelNumber"},
        {[](const Port& p) { SwitchProgMode(p).run(0, true); }, "input.IndividualAddress"},
        {[](const Port& p) { AuthorizeRequest(p).run(0, 1); }, "input.IndividualAddress"},
        {[&](const Port& p) { GroupValueWrite(p).run(0x0901, none, GroupValueWrite::IgnoreSizeInBits, false); },
         "input.Data"},
        {[](const Port& p) { GroupValueWrite(p).run(0x0901, {1}, 0, false); }, "input.SizeInBits"},
        {[&](const Port& p) { IndividualAddressProgModeRead(p).run(tooLong); }, "input.WaitTime"},
        {[&](const Port& p) { IndividualAddressProgModeWrite(p).run(0, true, true, 100); },
         "input.NewIndividualAddress"},
        {[&](const Port& p) { IndividualAddressProgModeWrite(p).run(0x1105, true, true, 0xFFFFFFFFu); },
         "input.WaitTime"},
        {[&](const Port& p) { IndividualAddressSerialNumberRead(p).run(five); }, "input.SerialNumber"},
        {[&](const Port& p) { IndividualAddressSerialNumberWrite(p).run(bytes(kSerial), 0, true); },
         "input.NewIndividualAddress"},
        {[&](const Port& p) { IndividualAddressSerialNumberWrite(p).run(seven, 0x1105, true); }, "input.SerialNumber"},
        {[](const Port& p) { NetworkParameterWriteBroadcast(p).run(18, 0, static_cast<unsigned char>(1)); },
         "input.PropertyId"},
        {[&](const Port& p) { NetworkParameterWriteBroadcast(p).run(18, 60, twelve); }, "input.Value"},
        {[&](const Port& p) { NetworkParameterWriteSystemBroadcast(p).run(18, 60, none); }, "input.Value"},
        {[&](const Port& p) { NetworkParameterReadSystemBroadcast(p).run(18, 60, twelve); }, "input.TestInfo"},
        {[&](const Port& p) { DomainAddressSerialNumberRead(p).run(seven); }, "input.SerialNumber"},
        {[&](const Port& p) { DomainAddressSerialNumberWrite(p).run(bytes(kSerial), five, false); },
         "input.DomainAddress"},
        {[&](const Port& p) { DomainAddressSerialNumberWrite(p).run(five, bytes(kSerial), false); },
         "input.SerialNumber"},
        {[&](const Port& p) { DomainAddressProgModeRead(p).run(tooLong); }, "input.WaitTime"},
        {[](const Port& p) { DomainAddressSelectiveRead(p).run(0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, 0); },
         "input.Type"},
        {[](const Port& p) { DomainAddressSelectiveRead(p).run(3, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, 0); },
         "input.Type"},
        {[&](const Port& p) { DomainAddressSelectiveRead(p).run(1, five, {0, 0, 0, 0, 0, 1}, 0); },
         "input.StartDomainAddress"},
        {[&](const Port& p) { DomainAddressSelectiveRead(p).run(1, {0, 0, 0, 0, 0, 0}, seven, 0); },
         "input.EndDomainAddress"},
        {[](const Port& p) { DomainAddressSelectiveRead(p).run(1, {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 1}, 0); },
         "input.StartDomainAddress"},
        {[&](const Port& p) { DomainAddressSelectiveRead(p).run(2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, tooLong); },
         "input.WaitTime"},
        {[&](const Port& p) { DomainAddressProgModeWrite(p).run(five, false, false, 0); }, "input.DomainAddress"},
    };
    // Taken before the first case, so that the single check at the end covers the whole table.
    const std::size_t since = sim.mark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Failure f = failureOf([&] { c.run(servicePort); });
        EXPECT_EQ(8197, f.code);
        EXPECT_EQ(std::string("Invalid input parameter: ") + c.key, f.displayText);
    }
    // Catches a service that sends first and refuses afterwards, which the code and text checks in
    // the loop would not notice.
    EXPECT_TRUE(sentSince(since).empty());
}
