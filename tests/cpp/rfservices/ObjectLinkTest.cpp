// Reading, adding and deleting object links: the exact telegrams, what the
// answers give, and the inputs refused before anything is sent.
#include "RfFixture.h"

#include "services/ReadObjectLink.h"
#include "services/WriteObjectLink.h"
#include "zadode/services/ServicesException.h"

using namespace rftest;
using namespace zadode::services;

namespace {

// Runs the two link services against a simulated transceiver and compares the octets sent and the
// values read back. A fixture method first installs a simulator rule holding the canned answer.
// Each table case then marks the simulator's record, makes its own service object and runs it, and
// the In and Out views read that same object afterwards. The third test installs no rule, because
// its inputs must fail before a telegram exists. Since the rules are shared by the whole fixture,
// they have to be replaced before a case that needs another answer.
const std::vector<unsigned char> kLinkSerial = bytes("00 11 22 33 44 55");

// An A_FunctionPropertyState_Response from 1.1.1 (object index, property id,
// then return code and data as given).
std::string answer(const std::string& data, double delay = 0)
{
    // Builds the simulator's JSON by joining raw strings. The data goes in unparsed, so a case can
    // give an answer that is too short or too long. The delay is written with six decimals, so 1.5
    // becomes 1.500000.
    return R"({"src":"1.1.1","apci":713,"data":")" + data + R"(","delay":)" + std::to_string(delay) + "}";
}

} // namespace

class ObjectLinks : public ServiceFixture {
protected:
    // Answers link reads: request 712 (octets 02 C8 in the telegram) is met with response 713.
    void answerReads(const std::string& data, double delay = 0)
    {
        // Old rules go first, or the previous case's answer could still match this case's request.
        clearRules();
        rule(R"({"apci":712})", answer(data, delay));
    }
    // Add and delete share request 711 (02 C7), and their answer is the same response type 713
    // that a read gets, hence the common builder.
    void answerCommands(const std::string& data)
    {
        clearRules();
        rule(R"({"apci":711})", answer(data));
    }
};

TEST_F(ObjectLinks, ReadSendsTheHandleAndIteratorAndReadsTheLink)
{
    struct Case {
        const char* name;
        const char* answerData;
        int code; // of the failure, 0 for none
        // Compared for code 8198 only, where the same code covers two different causes and the
        // text tells them apart.
        const char* message;
        unsigned char returnCode;
        bool sending;
        const char* serial;
        unsigned short groupAddress;
        unsigned short handle;
    };
    // The first answer splits into object index 01, property 3F, return code 00, flags 01, serial
    // number AA to FF, group address 12 34 and handle 00 10. After return code 0 that makes 1 + 6
    // + 2 + 2 = 11 octets, so ten are refused while a twelfth is ignored. Flags FE have each bit
    // but the lowest set and still read as not sending. Return code 3 needs no link data and is a
    // normal result, not an exception.
    const Case cases[] = {
        {"return code 0", "01 3F 00 01 AA BB CC DD EE FF 12 34 00 10", 0, "", 0, true, "AA BB CC DD EE FF", 0x1234, 0x0010},
        {"flags FE: not sending; octets beyond the link ignored", "01 3F 00 FE AA BB CC DD EE FF 12 34 00 10 99", 0, "", 0,
            false, "AA BB CC DD EE FF", 0x1234, 0x0010},
        {"return code 3: no link, the defaults stay", "01 3F 03", 0, "", 3, false, "00 00 00 00 00 00", 0, 0},
        {"return code 0 and ten data octets", "01 3F 00 01 AA BB CC DD EE FF 12 34 00", 8198,
            "Device error: Invalid telegram length", 0, false,
            "00 00 00 00 00 00", 0, 0},
        {"another object index", "02 3F 00 01 AA BB CC DD EE FF 12 34 00 10", 8198,
            "Device error: ObjectIndex mismatch", 0, false, "00 00 00 00 00 00", 0,
            0},
        {"no return code", "01 3F", 8206, "", 0, false, "00 00 00 00 00 00", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerReads(c.answerData);
        const std::size_t since = sim.mark();
        // A new object for each case, so that the values checked after a failure are its defaults
        // and not the link read by an earlier case.
        ReadObjectLink read(servicePort);
        try {
            read.run(0x1101, 1, 0x0010, 0);
            // Reached only when the run returns, so a case that expects a failure code fails here
            // if nothing was thrown.
            EXPECT_EQ(0, c.code);
        } catch (const Poco::Exception& e) {
            EXPECT_EQ(c.code, e.code()) << e.displayText();
            if (c.code == 8198) {
                EXPECT_EQ(c.message, e.displayText());
            }
        }
        // Holds for the failing cases too: the request goes out once, and the refusal comes from
        // looking at the answer. The length octet 07 counts from C8 to the iterator at the end.
        EXPECT_EQ(std::vector<std::string>{"11 00 9C 60 00 00 11 01 07 02 C8 01 3F 00 00 10 00"}, sentSince(since));
        const ReadObjectLink_Out out(read);
        EXPECT_EQ(c.returnCode, out.getReturnCode());
        EXPECT_EQ(c.sending, out.getIsSending());
        EXPECT_EQ(bytes(c.serial), out.getSerialNumber());
        EXPECT_EQ(c.groupAddress, out.getGroupAddress());
        EXPECT_EQ(c.handle, out.getHandle());
        // With return code 3 the object index is still filled in, although the link fields keep
        // their defaults.
        if (c.code == 0) {
            EXPECT_EQ(1, out.getObjectIndex());
        }
    }
    expectCleanDissection(sim);

    // The iterator is sent as it is, 0 included; the kit service's own
    // time-out applies, not ours.
    answerReads("01 3F 00 01 AA BB CC DD EE FF 12 34 00 10", 1.5);
    const std::size_t since = sim.mark();
    ReadObjectLink slow(servicePort);
    slow.setProperty(Service::Timeout_Key, 5000u);
    EXPECT_THROW(slow.run(0x1105, 4, 0xABCD, 9), ResponseTimeoutException);
    // Handle 0xABCD goes out high octet first, as AB CD, followed by the iterator 09.
    EXPECT_EQ(std::vector<std::string>{"11 00 9C 60 00 00 11 05 07 02 C8 04 3F 00 AB CD 09"}, sentSince(since));
}

TEST_F(ObjectLinks, WriteAddsAndDeletesAndKeepsTheReturnCode)
{
    struct Case {
        const char* name;
        // Each case picks its own entry point, so the general run and the two shortcuts are held
        // to the same telegram layout.
        std::function<void(WriteObjectLink&)> run;
        const char* sent;
        const char* answerData;
        unsigned char returnCode;
    };
    // The calls pass the handle before the group address, but the telegram carries serial number,
    // group address, then handle: 0x0010 and 0x0901 end up as 09 01 00 10. The octet after 3F is
    // 01 for a sending add, 00 for an add that does not send and 02 for a delete. The second case
    // asks for sending and delete together and must give 02, not 03.
    const Case cases[] = {
        {"add, sending", [](WriteObjectLink& s) { s.run(0x1101, 2, true, false, 0x0010, 0x0901, kLinkSerial); },
            "11 00 9C 60 00 00 11 01 0F 02 C7 02 3F 01 00 00 11 22 33 44 55 09 01 00 10", "02 3F 00", 0},
        {"delete clears the send flag", [](WriteObjectLink& s) { s.run(0x1101, 2, true, true, 0x0010, 0x0901, kLinkSerial); },
            "11 00 9C 60 00 00 11 01 0F 02 C7 02 3F 02 00 00 11 22 33 44 55 09 01 00 10", "02 3F 00", 0},
        {"runAddLink, not sending; return code 5 is no failure",
            [](WriteObjectLink& s) { s.runAddLink(0x1101, 2, false, 0x0002, 0x0901, kLinkSerial); },
            "11 00 9C 60 00 00 11 01 0F 02 C7 02 3F 00 00 00 11 22 33 44 55 09 01 00 02", "02 3F 05", 5},
        {"runDeleteLink", [](WriteObjectLink& s) { s.runDeleteLink(0x1101, 2, 0x0002, 0x0901, kLinkSerial); },
            "11 00 9C 60 00 00 11 01 0F 02 C7 02 3F 02 00 00 11 22 33 44 55 09 01 00 02", "02 3F 00 FF FF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerCommands(c.answerData);
        const std::size_t since = sim.mark();
        WriteObjectLink write(servicePort);
        // Not wrapped in a try block, so an exception on return code 5 would fail the test.
        c.run(write);
        EXPECT_EQ(std::vector<std::string>{c.sent}, sentSince(since));
        EXPECT_EQ(c.returnCode, WriteObjectLink_Out(write).getReturnCode());
        const WriteObjectLink_In in(write);
        // The flag must be cleared in the object's own input as well, not just left out of the
        // telegram.
        if (in.getShouldDeleteLink()) {
            EXPECT_FALSE(in.getIsSending());
        }
    }
    expectCleanDissection(sim);

    // The answer names object index 1 while the request below is for index 2, so the command must
    // fail even though the return code is 0.
    answerCommands("01 3F 00");
    WriteObjectLink wrongIndex(servicePort);
    EXPECT_THROW(wrongIndex.run(0x1101, 2, true, false, 1, 1, kLinkSerial), DeviceErrorException);
}

TEST_F(ObjectLinks, InputsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<ServicePort>&)> run;
        // The property key expected as the exception's message; it shows which check refused the
        // input.
        const char* key;
    };
    const Case cases[] = {
        {"read: address 0", [](const std::shared_ptr<ServicePort>& p) { ReadObjectLink(p).run(0, 1, 1, 0); },
            "input.IndividualAddress"},
        {"read: object index 0", [](const std::shared_ptr<ServicePort>& p) { ReadObjectLink(p).run(0x1105, 0, 1, 0); },
            "input.ObjectIndex"},
        {"read: handle 0", [](const std::shared_ptr<ServicePort>& p) { ReadObjectLink(p).run(0x1105, 1, 0, 0); },
            "input.Handle"},
        {"read: handle above 0xFFFF in the property bag",
            [](const std::shared_ptr<ServicePort>& p) {
                ReadObjectLink read(p);
                // Cut to 16 bits, 0x10001 would become the valid handle 1, so the range has to be
                // checked on the wider value.
                read.setProperty(ReadObjectLink::Handle_In, 0x10001);
                // The qualified call takes no arguments and works on what the property bag holds.
                // The other inputs keep their defaults, leaving the handle as the only one to
                // refuse.
                read.Service::run();
            },
            "input.Handle"},
        {"write: object index 0 before a short serial number",
            [](const std::shared_ptr<ServicePort>& p) { WriteObjectLink(p).run(0x1105, 0, true, false, 1, 1, bytes("00 11")); },
            "input.ObjectIndex"},
        {"write: five-octet serial number",
            [](const std::shared_ptr<ServicePort>& p) {
                WriteObjectLink(p).run(0x1105, 1, true, false, 1, 1, bytes("00 11 22 33 44"));
            },
            "input.SerialNumber"},
        {"write: seven-octet serial number",
            [](const std::shared_ptr<ServicePort>& p) {
                // Five and seven octets are both refused, so the length must be exactly six; this
                // case also covers the delete shortcut.
                WriteObjectLink(p).runDeleteLink(0x1105, 1, 1, 1, bytes("00 11 22 33 44 55 66"));
            },
            "input.SerialNumber"},
        {"write: group address 0",
            [](const std::shared_ptr<ServicePort>& p) { WriteObjectLink(p).runAddLink(0x1105, 1, true, 1, 0, kLinkSerial); },
            "input.GroupAddress"},
        {"delete: group address 0",
            [](const std::shared_ptr<ServicePort>& p) { WriteObjectLink(p).runDeleteLink(0x1105, 1, 1, 0, kLinkSerial); },
            "input.GroupAddress"},
        {"write: group address above 0xFFFF in the property bag",
            [](const std::shared_ptr<ServicePort>& p) {
                WriteObjectLink write(p);
                write.setProperty(WriteObjectLink::GroupAddress_In, 0x10000);
                write.Service::run();
            },
            "input.GroupAddress"},
        {"write: negative group address in the property bag",
            [](const std::shared_ptr<ServicePort>& p) {
                WriteObjectLink write(p);
                // Cut to 16 bits, -1 would become 0xFFFF, which is within the range, so the sign
                // must be seen before narrowing.
                write.setProperty(WriteObjectLink::GroupAddress_In, -1);
                write.Service::run();
            },
            "input.GroupAddress"},
        {"write: handle 0",
            [](const std::shared_ptr<ServicePort>& p) { WriteObjectLink(p).runAddLink(0x1105, 1, true, 0, 1, kLinkSerial); },
            "input.Handle"},
    };
    // One mark for the whole table: the check after the loop covers the cases together.
    const std::size_t since = sim.mark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run(servicePort);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidInputParameterException& e) {
            EXPECT_EQ(8197, e.code());
            EXPECT_EQ(c.key, e.message());
        }
    }
    EXPECT_TRUE(sentSince(since).empty());

    // Defaults of a fresh object.
    WriteObjectLink write(servicePort);
    // The property bag cases above rest on these defaults: each one passes the input checks, so
    // only the changed value can be the cause of a refusal.
    const WriteObjectLink_In in(write);
    EXPECT_EQ("WriteObjectLink", write.getServiceType());
    EXPECT_EQ(0x1101, in.getIndividualAddress());
    EXPECT_EQ(1, in.getObjectIndex());
    EXPECT_EQ(bytes("00 00 00 00 00 00"), in.getSerialNumber());
    EXPECT_EQ(1, in.getGroupAddress());
    EXPECT_EQ(1, in.getHandle());
    ReadObjectLink read(servicePort);
    EXPECT_EQ(1, ReadObjectLink_In(read).getHandle());
    EXPECT_EQ(0, ReadObjectLink_In(read).getIterator());
}
