// The localisation mode broadcast: its exact octets, the service shape it
// shares with the other RF extension services, and its failures.
#include "RfFixture.h"

#include "services/WriteLocalisationMode.h"
#include "zadode/services/ServicesException.h"

using namespace rftest;
using namespace zadode::services;

class LocalisationMode : public ServiceFixture {};

TEST_F(LocalisationMode, BroadcastsObject18Property60WithTheValueOctet)
{
    struct Case {
        const char* name;
        std::function<void(WriteLocalisationMode&)> run;
        const char* sent;
    };
    const Case cases[] = {
        {"on", [](WriteLocalisationMode& s) { s.run(true); }, "11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 01"},
        {"off", [](WriteLocalisationMode& s) { s.run(false); }, "11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 00"},
        {"an integer 1 through the property bag",
            [](WriteLocalisationMode& s) {
                s.setProperty(WriteLocalisationMode::Enable_In, 1);
                s.Service::run();
            },
            "11 00 9C E0 00 00 00 00 05 03 E4 00 12 3C 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t since = sim.mark();
        WriteLocalisationMode mode(servicePort);
        c.run(mode);
        EXPECT_EQ(std::vector<std::string>{c.sent}, sentSince(since));
        EXPECT_EQ(0, mode.getErrorCode());
    }
    expectCleanDissection(sim);
}

TEST_F(LocalisationMode, ShapeOfTheServiceFamily)
{
    WriteLocalisationMode fresh(servicePort);
    EXPECT_EQ("WriteLocalisationMode", fresh.getServiceType());
    EXPECT_FALSE(WriteLocalisationMode_In(fresh).getEnable());
    EXPECT_EQ(6, fresh.getValue<int>("input.hop_count"));

    // Built from another: the other's port, its own default for its own input.
    WriteLocalisationMode_In(fresh).setEnable(true);
    WriteLocalisationMode copy(static_cast<const Service&>(fresh));
    EXPECT_FALSE(WriteLocalisationMode_In(copy).getEnable());
    EXPECT_EQ(servicePort, copy.getServicePortPtr());

    // Without a service port nothing is sent and nothing raised: 8194 is recorded.
    const std::size_t since = sim.mark();
    WriteLocalisationMode portless;
    EXPECT_NO_THROW(portless.run(true));
    EXPECT_EQ(8194, portless.getErrorCode());
    EXPECT_TRUE(sentSince(since).empty());

    // An empty value is no input.
    fresh.setProperty(WriteLocalisationMode::Enable_In, Poco::DynamicAny());
    EXPECT_THROW(WriteLocalisationMode_In(fresh).getEnable(), Poco::InvalidAccessException);
}

TEST_F(LocalisationMode, AFailedSendReachesTheCallerWithItsCode)
{
    sim.ldataCon("negative");
    WriteLocalisationMode mode(servicePort);
    EXPECT_THROW(mode.run(true), NegativeConfirmException);
    EXPECT_EQ(8196, mode.getErrorCode());

    sim.ldataCon("none");
    try {
        mode.run(false);
        ADD_FAILURE() << "no confirmation is no success";
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(4106, e.code()) << e.displayText(); // the port's own confirmation wait
    }
}
