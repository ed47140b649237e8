// Discovery of just-powered devices: the selective read over the whole
// domain range, the three parallel lists, and the outputs on failure.
#include "RfFixture.h"

#include "services/FindJustPoweredDevices.h"
#include "zadode/services/ServicesException.h"

using namespace rftest;
using namespace zadode::services;

namespace {

const char* const kSn1 = "00 FA 00 00 00 01";
const char* const kSn2 = "00 FA 00 00 00 02";
const char* const kDoa1 = "00 00 DE AD 00 01";
const char* const kDoa2 = "00 00 BE EF 00 02";
const char* const kRequest =
    "11 00 8C E0 00 00 00 00 0E 03 E3 02 00 00 00 00 00 00 FF FF FF FF FF FF";

} // namespace

class JustPoweredDevices : public ServiceFixture {};

TEST_F(JustPoweredDevices, EveryAnswerInArrivalOrderInThreeParallelLists)
{
    port->enableSignals(false);
    sim.call(std::string(R"({"cmd":"rf_just_powered","ia":"1.1.7","sn":")") + kSn1 + R"(","doa":")" + kDoa1 +
             R"(","delay":0.05})");
    // The second device answers twice, the second time after the first device.
    sim.call(std::string(R"({"cmd":"rf_just_powered","ia":"1.1.9","sn":")") + kSn2 + R"(","doa":")" + kDoa2 +
             R"(","count":2})");

    FindJustPoweredDevices find(servicePort);
    // Before any run the lists are empty and of their own types.
    EXPECT_TRUE(FindJustPoweredDevices_Out(find).getSerialNumbers().empty());
    EXPECT_TRUE(FindJustPoweredDevices_Out(find).getIndividualAddresses().empty());
    EXPECT_TRUE(FindJustPoweredDevices_Out(find).getDomainAddresses().empty());
    EXPECT_EQ(2500u, FindJustPoweredDevices_In(find).getWaitTime());

    const std::size_t since = sim.mark();
    EXPECT_TRUE(find.run(400));
    EXPECT_EQ(std::vector<std::string>{kRequest}, sentSince(since));
    FindJustPoweredDevices_Out out(find);
    EXPECT_EQ((ByteLists{bytes(kSn2), bytes(kSn2), bytes(kSn1)}), out.getSerialNumbers());
    EXPECT_EQ((ByteLists{bytes(kDoa2), bytes(kDoa2), bytes(kDoa1)}), out.getDomainAddresses());
    EXPECT_EQ((std::vector<unsigned short>{0x1109, 0x1109, 0x1107}), out.getIndividualAddresses());
    EXPECT_FALSE(port->areSignalsEnabled());
    expectCleanDissection(sim);
}

TEST_F(JustPoweredDevices, NobodyAnsweringAndFailures)
{
    FindJustPoweredDevices find(servicePort);
    EXPECT_TRUE(find.run(0));
    EXPECT_TRUE(FindJustPoweredDevices_Out(find).getSerialNumbers().empty());
    EXPECT_TRUE(port->areSignalsEnabled());

    // A failed send leaves the outputs of the last run.
    sim.call(std::string(R"({"cmd":"rf_just_powered","sn":")") + kSn1 + R"(","doa":")" + kDoa1 + R"("})");
    ASSERT_TRUE(find.run(200));
    ASSERT_EQ(1u, FindJustPoweredDevices_Out(find).getSerialNumbers().size());
    // With the transmit thread the send returns at once and the service
    // port's confirmation window runs out.
    port->startTxThread(0);
    sim.ldataCon("none");
    const std::size_t unconfirmed = sim.mark();
    EXPECT_THROW(find.run(200), ResponseTimeoutException);
    EXPECT_EQ(8196, find.getErrorCode());
    EXPECT_EQ(1u, FindJustPoweredDevices_Out(find).getSerialNumbers().size());
    // The window may run out before the thread has written the request; a
    // stop would keep it queued and the next request would meet the missing
    // confirmation instead.
    sim.waitHostCemi(kRequest, 10.0, unconfirmed);
    port->stopTxThread();

    // A wait time the wait primitive cannot take is refused before sending.
    const std::size_t since = sim.mark();
    try {
        find.run(0x80000000u);
        ADD_FAILURE() << "2^31 ms accepted";
    } catch (const InvalidInputParameterException& e) {
        EXPECT_EQ(8197, e.code());
        EXPECT_EQ("input.WaitTime", e.message());
    }
    EXPECT_TRUE(sentSince(since).empty());
}
