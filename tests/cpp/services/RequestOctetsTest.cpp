// The exact telegrams every service sends, and what it reads from the
// answers, against the simulated transceiver and scripted remote devices.
#include "ServiceFixture.h"

#include "zadode/services/Services.h"

#include <functional>

using namespace servicestest;
using namespace zadode::services;

namespace {

typedef std::shared_ptr<ServicePort> Port;

// One scripted answer in JSON: a request that fits match gets reply. The pointers refer to string
// literals, so nothing has to be freed.
struct Rule {
    const char* match;
    const char* reply;
};

// One row of the table. The rules are installed before run is called, and sent lists the complete
// request frames in the order they must go out.
struct Case {
    const char* name;
    std::vector<Rule> rules;
    std::function<void(const Port&)> run;
    std::vector<std::string> sent;
};

// Parsed once at start-up and used both as arguments and as expected values, so a request and its
// check cannot drift apart.
const std::vector<unsigned char> kSerialBytes = bytes(kSerial);
const std::vector<unsigned char> kDomainBytes = bytes(kDomain);

} // namespace

class RequestOctets : public ServiceFixture { };

// The whole table runs on one port and one simulated transceiver, opened once by the fixture. What
// one case leaves behind is therefore seen by the next unless the loop clears it.
TEST_F(RequestOctets, EveryServiceSendsItsTelegramAndReadsItsAnswer)
{
    // A device for the property services; the rest is answered by rules.
    sim.call(R"({"cmd":"device","ia":"1.1.5","sn":"00 FA 11 22 33 44",)"
             R"("properties":{"0/11":"00 FA 11 22 33 44","0/54":"02","0/30":"01 02"}})");

    // How to read a frame: 11 is L_Data.req, 00 means no additional information, then come two
    // control octets, the source 00 00, the destination, a length, and the service code with its
    // data. The length leaves out the octet right after it: 05 03 D5 00 0B 10 01 has five octets
    // from D5 on, and 03 D5 is 981. In the first control octet 8C instead of 9C marks a system
    // broadcast; in the second, E0 instead of 60 marks a group or broadcast destination.
    const Case cases[] = {
        {"PropertyValueRead", {},
            [](const Port& p) {
                PropertyValueRead s(p);
                // Property 11 is 0B. The element count fills the top four bits of the next two
                // octets and the start index the lower twelve, so 1 and 1 become 10 01.
                s.run(0x1105, 0, 11, 1, 1);
                PropertyValueRead_Out out(s);
                EXPECT_EQ(0, out.getObjectIndex());
                EXPECT_EQ(11, out.getPropertyId());
                EXPECT_EQ(1, out.getNumberOfElements());
                EXPECT_EQ(1, out.getStartIndex());
                EXPECT_EQ(kSerialBytes, out.getData());
            },
            {"11 00 9C 60 00 00 11 05 05 03 D5 00 0B 10 01"}},
        {"PropertyValueWrite", {},
            [](const Port& p) {
                PropertyValueWrite s(p);
                // Writes the 02 that the device was set up with, so the programming-mode cases
                // below start from the same value whether or not the write is kept.
                s.run(0x1105, 0, 54, 1, 1, {0x02});
                EXPECT_EQ(std::vector<unsigned char>{0x02}, PropertyValueWrite_Out(s).getData());
            },
            {"11 00 9C 60 00 00 11 05 06 03 D7 00 36 10 01 02"}},
        {"ReadProgMode", {},
            [](const Port& p) {
                ReadProgMode s(p);
                s.run(0x1105);
                // Programming mode is bit 0 of property 54. The stored 02 has it clear, hence
                // false; the switch case that follows reads 02, sets bit 0 and writes 03.
                EXPECT_FALSE(ReadProgMode_Out(s).isProgModeEnabled());
            },
            {"11 00 9C 60 00 00 11 05 05 03 D5 00 36 10 01"}},
        {"SwitchProgMode keeps the other bits", {}, [](const Port& p) { SwitchProgMode(p).run(0x1105, true); },
            {"11 00 9C 60 00 00 11 05 05 03 D5 00 36 10 01", "11 00 9C 60 00 00 11 05 06 03 D7 00 36 10 01 03"}},
        {"ReadDownloadCounter", {},
            [](const Port& p) {
                ReadDownloadCounter s(p);
                s.run(0x1105);
                // The counter is property 30 (1E), read high octet first: 01 02 gives 0x0102.
                EXPECT_EQ(0x0102, ReadDownloadCounter_Out(s).getDownloadCounter());
            },
            {"11 00 9C 60 00 00 11 05 05 03 D5 00 1E 10 01"}},
        {"PropertyDescriptionRead",
            {{R"({"apci":984})", R"({"src":"1.1.5","apci":985,"data":"00 0B 00 92 00 01 31"})"}},
            [](const Port& p) {
                PropertyDescriptionRead s(p);
                s.run(0x1105, 0, 11, 0);
                PropertyDescriptionRead_Out out(s);
                EXPECT_EQ(11, out.getPropertyId());
                // The octet 92 carries two values: its top bit is the write-enabled flag and the
                // rest gives type 0x12. In the same way the final 31 splits into read level 3 and
                // write level 1.
                EXPECT_EQ(0x12, out.getType());
                EXPECT_TRUE(out.getWriteEnabled());
                EXPECT_EQ(1, out.getMaxNumberOfElements());
                EXPECT_EQ(3, out.getReadLevel());
                EXPECT_EQ(1, out.getWriteLevel());
            },
            {"11 00 9C 60 00 00 11 05 04 03 D8 00 0B 00"}},
        {"UserMemoryRead", {{R"({"apci":704})", R"({"src":"1.1.5","apci":705,"data":"14 23 45 01 02 03 04"})"}},
            [](const Port& p) {
                UserMemoryRead s(p);
                // The address has 20 bits. Its top four share an octet with the count, so 0x12345
                // and 4 are sent as 14 23 45, and the answer is taken apart the same way.
                s.run(0x1105, 0x12345, 4);
                UserMemoryRead_Out out(s);
                EXPECT_EQ(0x12345u, out.getAddress());
                EXPECT_EQ(4, out.getNumber());
                EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}), out.getData());
            },
            {"11 00 9C 60 00 00 11 05 04 02 C0 14 23 45"}},
        {"UserMemoryWrite", {{R"({"apci":706})", R"({"src":"1.1.5","apci":705,"data":"02 01 00 AA BB"})"}},
            [](const Port& p) {
                // The count is not passed but comes from the data: two bytes give the leading 02.
                // The scripted answer uses 705, the same code that answers a memory read, and
                // repeats the written bytes.
                UserMemoryWrite(p).run(0x1105, 0x00100, {0xAA, 0xBB});
            },
            {"11 00 9C 60 00 00 11 05 06 02 C2 02 01 00 AA BB"}},
        {"FunctionPropertyCommand", {{R"({"apci":711})", R"({"src":"1.1.5","apci":713,"data":"03 3F 07 05 06"})"}},
            [](const Port& p) {
                FunctionPropertyCommand s(p);
                s.run(0x1105, 3, 63, {0x01, 0x02});
                FunctionPropertyCommand_Out out(s);
                EXPECT_EQ(3, out.getObjectIndex());
                EXPECT_EQ(7, out.getReturnCode()); // not a failure
                // The data begins after the object index, property and return code, so 03 3F 07 05
                // 06 leaves 05 06.
                EXPECT_EQ((std::vector<unsigned char>{5, 6}), out.getData());
            },
            {"11 00 9C 60 00 00 11 05 05 02 C7 03 3F 01 02"}},
        {"FunctionPropertyStateRead", {{R"({"apci":712})", R"({"src":"1.1.5","apci":713,"data":"03 40 00"})"}},
            [](const Port& p) { FunctionPropertyStateRead(p).run(0x1105, 3, 63, {0x01}); },
            {"11 00 9C 60 00 00 11 05 04 02 C8 03 3F 01"}},
        {"NetworkParameterReadDevice", {{R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"00 12 3C 01 02"})"}},
            [](const Port& p) {
                NetworkParameterReadDevice s(p);
                s.run(0x1105, 0x0012, 60, {0x01});
                // The result still includes the test information: after object type 00 12 and
                // property 3C, both the repeated 01 and the value 02 are returned.
                EXPECT_EQ((std::vector<unsigned char>{1, 2}), NetworkParameterReadDevice_Out(s).getTestInfoAndResult());
            },
            {"11 00 9C 60 00 00 11 05 05 03 DA 00 12 3C 01"}},
        {"NetworkParameterWriteDevice", {},
            [](const Port& p) { NetworkParameterWriteDevice(p).run(0x1105, 18, 60, {0x01}); },
            {"11 00 9C 60 00 00 11 05 05 03 E4 00 12 3C 01"}},
        {"ObjectIndexRead", {{R"({"apci":986})", R"({"src":"1.1.5","apci":987,"data":"00 12 1D 01 02 05 06"})"}},
            [](const Port& p) {
                ObjectIndexRead s(p);
                // Goes out as a network parameter read with property 1D, whose test information is
                // the start instance and the number of instances. In the answer the indexes follow
                // these two octets, which leaves 05 06.
                s.run(0x1105, 0x0012, 1, 2);
                ObjectIndexRead_Out out(s);
                EXPECT_EQ(0x12, out.getObjectType());
                EXPECT_EQ(1, out.getStartInstance());
                EXPECT_EQ(2, out.getNumberOfInstances());
                EXPECT_EQ((std::vector<unsigned char>{5, 6}), out.getObjectIndexes());
            },
            {"11 00 9C 60 00 00 11 05 06 03 DA 00 12 1D 01 02"}},
        {"DeviceDescriptorType0Read", {{R"({"apci":768})", R"({"src":"1.1.5","apci":832,"data":"20 10"})"}},
            [](const Port& p) {
                DeviceDescriptorType0Read s(p);
                // The descriptor type sits in the low bits of the service code itself: type 0 is
                // sent as 03 00 and type 2 further down as 03 02, both with length 01 and no data.
                s.run(0x1105);
                EXPECT_EQ(0x2010, DeviceDescriptorType0Read_Out(s).getMaskVersion());
            },
            {"11 00 9C 60 00 00 11 05 01 03 00"}},
        {"DeviceDescriptorType2Read",
            {{R"({"apci":770})", R"({"src":"1.1.5","apci":834,"data":"00 83 12 34 05 06 20 01 40 02 00 00 E0 03"})"}},
            [](const Port& p) {
                DeviceDescriptorType2Read s(p);
                s.run(0x1105);
                DeviceDescriptorType2Read_Out out(s);
                EXPECT_EQ(0x0083, out.getManufacturer());
                EXPECT_EQ(0x1234, out.getApplicationId());
                EXPECT_EQ(5, out.getApplicationVersion());
                EXPECT_EQ(6, out.getManagementProfile());
                // A channel takes two octets, with the count in the top three bits and the code
                // below: 20 01 gives count 1 and code 1, 40 02 gives 2 and 2, and E0 03 gives 7,
                // the largest count that fits, and 3.
                EXPECT_EQ(1, out.getChannelCountA());
                EXPECT_EQ(1, out.getChannelCodeA());
                EXPECT_EQ(2, out.getChannelCountB());
                EXPECT_EQ(2, out.getChannelCodeB());
                EXPECT_EQ(0, out.getChannelCountC());
                EXPECT_EQ(7, out.getChannelCountD());
                EXPECT_EQ(3, out.getChannelCodeD());
            },
            {"11 00 9C 60 00 00 11 05 01 03 02"}},
        {"RestartDeviceType0", {}, [](const Port& p) { RestartDeviceType0(p).run(0x1105); },
            {"11 00 9C 60 00 00 11 05 01 03 80"}},
        {"RestartDeviceType1", {{R"({"apci":897})", R"({"src":"1.1.5","apci":929,"data":"02 00 05"})"}},
            [](const Port& p) {
                RestartDeviceType1 s(p);
                s.run(0x1105, 2, 1);
                EXPECT_EQ(2, RestartDeviceType1_Out(s).getErrorCode()); // not a failure
                // The process time is the last two octets, 00 05, high octet first.
                EXPECT_EQ(5, RestartDeviceType1_Out(s).getProcessTime());
            },
            {"11 00 9C 60 00 00 11 05 03 03 81 02 01"}},
        {"AuthorizeRequest", {{R"({"apci":977})", R"({"src":"1.1.5","apci":978,"data":"03"})"}},
            [](const Port& p) {
                AuthorizeRequest s(p);
                // A zero octet precedes the key, which is sent high octet first.
                s.run(0x1105, 0x11223344);
                EXPECT_EQ(3, AuthorizeRequest_Out(s).getLevel());
            },
            {"11 00 9C 60 00 00 11 05 06 03 D1 00 11 22 33 44"}},
        {"KeyWrite", {{R"({"apci":979})", R"({"src":"1.1.5","apci":980,"data":"02"})"}},
            [](const Port& p) {
                KeyWrite s(p);
                // Here the level takes the first octet, 02, and the key follows it directly.
                s.run(0x1105, 2, 0xAABBCCDD);
                EXPECT_EQ(2, KeyWrite_Out(s).getLevel());
            },
            {"11 00 9C 60 00 00 11 05 06 03 D3 02 AA BB CC DD"}},
        {"GroupValueWrite in the APCI octet", {},
            [](const Port& p) { GroupValueWrite(p).run(0x0901, {0x01}, 1, false); },
            {"11 00 9C E0 00 00 09 01 01 00 81"}},
        {"GroupValueWrite after the APCI octet, system broadcast", {},
            [](const Port& p) {
                // With IgnoreSizeInBits the bytes follow the service code: 00 80 12 34 with length
                // 03. The one-bit value in the case above is instead merged into the code's last
                // octet, 80 with 01 giving 81. The final true selects the system broadcast, hence
                // 8C.
                GroupValueWrite(p).run(0x0901, {0x12, 0x34}, GroupValueWrite::IgnoreSizeInBits, true);
            },
            {"11 00 8C E0 00 00 09 01 03 00 80 12 34"}},
        {"IndividualAddressProgModeRead", {}, [](const Port& p) { IndividualAddressProgModeRead(p).run(0); },
            {"11 00 9C E0 00 00 00 00 01 01 00"}},
        {"IndividualAddressProgModeWrite", {},
            [](const Port& p) { IndividualAddressProgModeWrite(p).run(0x1105, false, false, 0); },
            {"11 00 9C E0 00 00 00 00 03 00 C0 11 05"}},
        {"IndividualAddressSerialNumberRead", {},
            [](const Port& p) {
                IndividualAddressSerialNumberRead s(p);
                s.run(kSerialBytes);
                // No rule is needed, since the device set up at the top owns this serial number
                // and answers. Its address 1.1.5 packs into 0x1105: four bits, four bits and eight
                // bits.
                EXPECT_EQ(0x1105, IndividualAddressSerialNumberRead_Out(s).getIndividualAddress());
            },
            {"11 00 9C E0 00 00 00 00 07 03 DC 00 FA 11 22 33 44"}},
        {"IndividualAddressSerialNumberWrite", {},
            [](const Port& p) { IndividualAddressSerialNumberWrite(p).run(kSerialBytes, 0x1106, false); },
            {"11 00 9C E0 00 00 00 00 0D 03 DE 00 FA 11 22 33 44 11 06 00 00 00 00"}},
        {"NetworkParameterWriteBroadcast, one value byte", {},
            [](const Port& p) { NetworkParameterWriteBroadcast(p).run(18, 60, static_cast<unsigned char>(1)); },
            {"11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 01"}},
        {"NetworkParameterWriteBroadcast, several value bytes", {},
            [](const Port& p) { NetworkParameterWriteBroadcast(p).run(0x0012, 61, std::vector<unsigned char>(5, 0)); },
            {"11 00 9C E0 00 00 00 00 09 03 E4 00 12 3D 00 00 00 00 00"}},
        {"DomainAddressSerialNumberRead",
            {{R"({"apci":1004})",
                R"({"src":"1.1.5","apci":1005,"data":"00 FA 11 22 33 44 00 00 DE AD 00 01","system_broadcast":true,"sn":"00 FA 11 22 33 44"})"}},
            [](const Port& p) {
                DomainAddressSerialNumberRead s(p);
                s.run(kSerialBytes);
                DomainAddressSerialNumberRead_Out out(s);
                EXPECT_EQ(kSerialBytes, out.getSerialNumber());
                EXPECT_EQ(kDomainBytes, out.getDomainAddress());
                // The answer's data holds just the serial number and the domain address, six
                // octets each, so the individual address has to come from the frame's source.
                EXPECT_EQ(0x1105, out.getIndividualAddress());
            },
            {"11 00 8C E0 00 00 00 00 07 03 EC 00 FA 11 22 33 44"}},
        {"DomainAddressSerialNumberWrite", {},
            [](const Port& p) { DomainAddressSerialNumberWrite(p).run(kSerialBytes, kDomainBytes, false); },
            {"11 00 8C E0 00 00 00 00 0D 03 EE 00 FA 11 22 33 44 00 00 DE AD 00 01"}},
        {"NetworkParameterWriteSystemBroadcast",
            {{R"({"apci":996})",
                R"({"src":"1.1.5","apci":987,"data":"00 12 3C 01","system_broadcast":true,"sn":"00 FA 11 22 33 44"})"}},
            [](const Port& p) {
                NetworkParameterWriteSystemBroadcast s(p);
                // Unlike the write to a single device, which sends the same 03 E4 and has no
                // scripted answer, this one is given an answer to read its value from. That answer
                // carries 987, the code that also answers parameter reads.
                s.run(18, 60, {0x01});
                EXPECT_EQ(std::vector<unsigned char>{0x01}, NetworkParameterWriteSystemBroadcast_Out(s).getValue());
            },
            {"11 00 8C E0 00 00 00 00 05 03 E4 00 12 3C 01"}},
        {"NetworkParameterReadSystemBroadcast of the serial number",
            {{R"({"apci":986})",
                R"({"src":"1.1.5","apci":987,"data":"C3 51 43 00 FA 11 22 33 44 01","system_broadcast":true,"sn":"00 FA 11 22 33 44"})"}},
            [](const Port& p) {
                NetworkParameterReadSystemBroadcast s(p);
                // 50001 is C3 51 and 67 is 43. What follows these three octets in the answer is
                // returned unsplit, seven octets here.
                s.run(50001, 67, {0x00});
                EXPECT_EQ(
                    bytes("00 FA 11 22 33 44 01"), NetworkParameterReadSystemBroadcast_Out(s).getTestInfoAndResult());
            },
            {"11 00 8C E0 00 00 00 00 05 03 DA C3 51 43 00"}},
        {"DomainAddressProgModeRead", {}, [](const Port& p) { DomainAddressProgModeRead(p).run(0); },
            {"11 00 8C E0 00 00 00 00 01 03 E1"}},
        {"DomainAddressSelectiveRead", {},
            [](const Port& p) {
                // Type 02, six octets of lower bound and six of upper bound make 13 data octets;
                // with the last octet of the service code the length is 14, or 0E.
                DomainAddressSelectiveRead(p).run(
                    2, std::vector<unsigned char>(6, 0x00), std::vector<unsigned char>(6, 0xFF), 0);
            },
            {"11 00 8C E0 00 00 00 00 0E 03 E3 02 00 00 00 00 00 00 FF FF FF FF FF FF"}},
        {"DomainAddressProgModeWrite", {},
            [](const Port& p) { DomainAddressProgModeWrite(p).run(kDomainBytes, false, false, 0); },
            {"11 00 8C E0 00 00 00 00 07 03 E0 00 00 DE AD 00 01"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Rule& r : c.rules)
            rule(r.match, r.reply);
        // Marked right before the run, so frames of earlier cases stay out of the comparison.
        const std::size_t since = sim.mark();
        try {
            c.run(servicePort);
        } catch (const Poco::Exception& e) {
            // A failing service is recorded without ending the test: its frames are still
            // compared, its rules are still cleared and the remaining cases still run.
            ADD_FAILURE() << e.displayText();
        }
        // Compares whole lists, so a missing, repeated or reordered request fails as well as a
        // wrong octet.
        EXPECT_EQ(c.sent, sentSince(since));
        // Without this, a rule would go on answering later cases: NetworkParameterReadDevice and
        // ObjectIndexRead both script an answer to 986, with different data.
        clearRules();
    }
}
