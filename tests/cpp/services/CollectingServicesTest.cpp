// The services that collect every answer during a wait time: answers in
// arrival order with duplicates, the signal state left as Java set it, the
// programming-mode writes built on them, overlapping collections and cancel.
#include "ServiceFixture.h"

#include "zadode/services/Services.h"

#include <algorithm>

using namespace servicestest;
using namespace zadode::services;

namespace {

typedef std::vector<std::vector<unsigned char>> ByteLists;

// An A_IndividualAddress_Response from `src`.
std::string iaAnswer(const char* src)
{
    return std::string(R"({"src":")") + src + R"(","dst":"0.0.0","group":true,"apci":320})";
}

// An A_DomainAddress_Response from `src` by system broadcast, its RF
// information carrying the sender's serial number.
std::string doaAnswer(const char* src, const char* sn, const char* doa, double delay = 0)
{
    return std::string(R"({"src":")") + src + R"(","dst":"0.0.0","group":true,"apci":994,"data":")" + doa +
           R"(","system_broadcast":true,"sn":")" + sn + R"(","delay":)" + std::to_string(delay) + "}";
}

const char* const kSn1 = "00 FA 00 00 00 01";
const char* const kSn2 = "00 FA 00 00 00 02";
const char* const kDoa1 = "00 00 DE AD 00 01";
const char* const kDoa2 = "00 00 DE AD 00 02";

} // namespace

class CollectingServices : public ServiceFixture {};

TEST_F(CollectingServices, EveryAnswerInArrivalOrderWhileJavaHasSignalsOff)
{
    port->enableSignals(false);

    rule(R"({"apci":256})", "[" + iaAnswer("1.1.5") + "," + iaAnswer("1.1.255") + "," + iaAnswer("1.1.5") + "]");
    IndividualAddressProgModeRead iaRead(servicePort);
    iaRead.run(300);
    EXPECT_EQ((std::vector<unsigned short>{0x1105, 0x11FF, 0x1105}),
              IndividualAddressProgModeRead_Out(iaRead).getIndividualAddresses());
    EXPECT_FALSE(port->areSignalsEnabled());

    // Answers without RF information, or of another service, are not listed.
    const std::string doaAnswers = "[" + doaAnswer("1.1.5", kSn1, kDoa1) +
                                   R"(,{"src":"1.1.6","dst":"0.0.0","group":true,"apci":994,"data":"00 00 DE AD 00 09","rf":false})" +
                                   R"(,{"src":"1.1.6","dst":"0.0.0","group":true,"apci":993,"system_broadcast":true,"sn":"00 FA 00 00 00 09"})" +
                                   "," + doaAnswer("1.1.7", kSn2, kDoa2) + "," + doaAnswer("1.1.5", kSn1, kDoa1) + "]";
    rule(R"({"apci":993})", doaAnswers);
    rule(R"({"apci":995})", doaAnswers);
    const ByteLists serials{bytes(kSn1), bytes(kSn2), bytes(kSn1)};
    const ByteLists domains{bytes(kDoa1), bytes(kDoa2), bytes(kDoa1)};
    const std::vector<unsigned short> sources{0x1105, 0x1107, 0x1105};

    DomainAddressProgModeRead doaRead(servicePort);
    doaRead.run(300);
    DomainAddressProgModeRead_Out doaOut(doaRead);
    EXPECT_EQ(serials, doaOut.getSerialNumbers());
    EXPECT_EQ(domains, doaOut.getDomainAddresses());
    EXPECT_EQ(sources, doaOut.getIndividualAddresses());

    DomainAddressSelectiveRead selective(servicePort);
    selective.run(2, bytes(kDoa1), bytes(kDoa1), 300); // one address: start equal to end
    DomainAddressSelectiveRead_Out selectiveOut(selective);
    EXPECT_EQ(serials, selectiveOut.getSerialNumbers());
    EXPECT_EQ(domains, selectiveOut.getDomainAddresses());
    EXPECT_EQ(sources, selectiveOut.getIndividualAddresses());
    EXPECT_FALSE(port->areSignalsEnabled());

    // A failed send restores the state as well, and leaves the outputs alone.
    sim.ldataCon("negative");
    EXPECT_THROW(doaRead.run(0), NegativeConfirmException);
    EXPECT_EQ(serials, doaOut.getSerialNumbers());
    EXPECT_FALSE(port->areSignalsEnabled());

    // Nobody answering is no error.
    clearRules();
    port->enableSignals(true);
    EXPECT_TRUE(iaRead.run(0));
    EXPECT_TRUE(IndividualAddressProgModeRead_Out(iaRead).getIndividualAddresses().empty());
    EXPECT_TRUE(port->areSignalsEnabled());
}

TEST_F(CollectingServices, ProgrammingModeWritesCheckAndValidate)
{
    struct Case {
        const char* name;
        std::string answers; // to every programming-mode read
        bool check;
        bool validate;
        int code;
        std::size_t sent; // requests, reads included
    };
    const Case iaCases[] = {
        {"nobody in programming mode", "[]", true, true, 8201, 1},
        {"one device answering twice", "[" + iaAnswer("1.1.5") + "," + iaAnswer("1.1.5") + "]", true, false, 8202, 1},
        {"new address not read back", "[" + iaAnswer("1.1.5") + "]", true, true, 8203, 3},
        {"taken over", "[" + iaAnswer("1.1.9") + "]", true, true, 0, 3},
        {"neither check nor validation", "[]", false, false, 0, 1},
    };
    for (const Case& c : iaCases) {
        SCOPED_TRACE(c.name);
        rule(R"({"apci":256})", c.answers);
        const std::size_t since = sim.mark();
        IndividualAddressProgModeWrite write(servicePort);
        try {
            write.run(0x1109, c.check, c.validate, 200);
            EXPECT_EQ(0, c.code);
        } catch (const Poco::Exception& e) {
            EXPECT_EQ(c.code, e.code()) << e.displayText();
        }
        const std::vector<std::string> sent = sentSince(since);
        EXPECT_EQ(c.sent, sent.size());
        // The write goes out only after a passed check.
        EXPECT_EQ(c.code != 8201 && c.code != 8202 ? 1 : 0,
                  std::count(sent.begin(), sent.end(), "11 00 9C E0 00 00 00 00 03 00 C0 11 09"));
        clearRules();
    }

    const Case doaCases[] = {
        {"nobody in programming mode", "[]", true, false, 8201, 1},
        {"two devices", "[" + doaAnswer("1.1.5", kSn1, kDoa1) + "," + doaAnswer("1.1.7", kSn2, kDoa1) + "]", true,
         true, 8202, 1},
        {"new address not read back", "[" + doaAnswer("1.1.5", kSn1, kDoa1) + "]", true, true, 8204, 3},
        {"taken over", "[" + doaAnswer("1.1.5", kSn1, kDoa2) + "]", true, true, 0, 3},
    };
    for (const Case& c : doaCases) {
        SCOPED_TRACE(c.name);
        rule(R"({"apci":993})", c.answers);
        const std::size_t since = sim.mark();
        DomainAddressProgModeWrite write(servicePort);
        try {
            write.run(bytes(kDoa2), c.check, c.validate, 200);
            EXPECT_EQ(0, c.code);
        } catch (const Poco::Exception& e) {
            EXPECT_EQ(c.code, e.code()) << e.displayText();
        }
        EXPECT_EQ(c.sent, sentSince(since).size());
        clearRules();
    }
}

TEST_F(CollectingServices, OverlappingCollectionsBothReceiveAndCancelEndsTheWait)
{
    // A collects first and ends first; B starts during A and gets an answer
    // after A has ended. Signals were off before and are off after both.
    port->enableSignals(false);
    rule(R"({"apci":993})", "[" + doaAnswer("1.1.5", kSn1, kDoa1, 0.5) + "]");
    rule(R"({"apci":995})", "[" + doaAnswer("1.1.7", kSn2, kDoa2, 1.5) + "]");

    auto otherServicePort = std::make_shared<ServicePort>(port);
    DomainAddressProgModeRead a(servicePort);
    DomainAddressSelectiveRead b(otherServicePort);
    const std::size_t since = sim.mark();
    Background first([&] { a.run(1000); });
    sim.waitHostCemi("11 00 8C E0 00 00 00 00 01 03 E1", 5.0, since);
    Background second([&] { b.run(2, std::vector<unsigned char>(6, 0x00), std::vector<unsigned char>(6, 0xFF), 2500); });
    first.join();
    second.join();
    EXPECT_EQ(ByteLists{bytes(kSn1)}, DomainAddressProgModeRead_Out(a).getSerialNumbers());
    EXPECT_EQ((ByteLists{bytes(kSn1), bytes(kSn2)}), DomainAddressSelectiveRead_Out(b).getSerialNumbers());
    EXPECT_FALSE(port->areSignalsEnabled());

    // Cancelling a collecting service ends its wait with 8195.
    IndividualAddressProgModeRead longRead(servicePort);
    const std::size_t beforeCancel = sim.mark();
    Background cancelled([&] { longRead.run(60000); });
    sim.waitHostCemi("11 00 9C E0 00 00 00 00 01 01 00", 5.0, beforeCancel);
    longRead.cancel();
    try {
        cancelled.join();
        ADD_FAILURE() << "the wait was not cancelled";
    } catch (const OperationCancelledException& e) {
        EXPECT_EQ(8195, e.code());
        EXPECT_EQ("Operation cancelled", e.displayText());
    }
    EXPECT_EQ(8195, longRead.getErrorCode());
    EXPECT_TRUE(longRead.getValue<bool>("service.cancel"));
    EXPECT_FALSE(port->areSignalsEnabled());

    // The next run on the service port is not cancelled any more.
    EXPECT_TRUE(longRead.run(0));
}

TEST_F(CollectingServices, AClosedServicePortStaysCancelledAndSendsNothing)
{
    // A tear-down closes the service port: a run that starts afterwards (it
    // was admitted just before) lifts no cancel, sends nothing and ends with
    // 8195; another service port on the same port is not affected.
    rule(R"({"apci":256})", "[" + iaAnswer("1.1.5") + "]");
    servicePort->close();
    const std::size_t since = sim.mark();
    for (int run = 0; run < 2; ++run) {
        IndividualAddressProgModeRead read(servicePort);
        EXPECT_THROW(read.run(60000), OperationCancelledException);
        EXPECT_EQ(8195, read.getErrorCode());
    }
    EXPECT_TRUE(sentSince(since).empty());

    IndividualAddressProgModeRead other(std::make_shared<ServicePort>(port));
    EXPECT_TRUE(other.run(300));
    EXPECT_EQ(std::vector<unsigned short>{0x1105}, IndividualAddressProgModeRead_Out(other).getIndividualAddresses());
}
