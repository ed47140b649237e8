// The localisation command to one device: its exact octets and its input check.
#include "RfFixture.h"

#include "services/SendLocalisationCommandDevice.h"
#include "zadode/services/ServicesException.h"

using namespace rftest;
using namespace zadode::services;

class LocalisationCommand : public ServiceFixture {};

// Each case compares the complete frame, so a changed header octet fails as well as a changed
// value.
TEST_F(LocalisationCommand, WritesObject18Property62WithThreeValueOctets)
{
    struct Case {
        const char* name;
        std::function<void(SendLocalisationCommandDevice&)> run;
        const char* sent;
    };
    // The arguments are address, disabled physical action, start and channel. After 00 12 3E
    // (object 18, property 62) comes a flag octet, 1 for start plus 2 for the disabled action,
    // then the channel with its high octet first: start with channel 0x0102 ends in 01 01 02.
    const Case cases[] = {
        {"start, channel 0x0102", [](SendLocalisationCommandDevice& s) { s.run(0x1105, false, true, 0x0102); },
            "11 00 9C 60 00 00 11 05 07 03 E4 00 12 3E 01 01 02"},
        {"physical action disabled, channel 0xFFFF",
            [](SendLocalisationCommandDevice& s) { s.run(0x1105, true, false, 0xFFFF); },
            "11 00 9C 60 00 00 11 05 07 03 E4 00 12 3E 02 FF FF"},
        {"both flags, channel 0", [](SendLocalisationCommandDevice& s) { s.run(0x1105, true, true, 0); },
            "11 00 9C 60 00 00 11 05 07 03 E4 00 12 3E 03 00 00"},
        {"inputs through the view only: the device base's default address",
            [](SendLocalisationCommandDevice& s) {
                SendLocalisationCommandDevice_In in(s);
                in.setStart(true);
                in.setChannelNumber(7);
                // The qualified call takes no arguments, so the inputs set through the view are
                // what is sent. The address stays at its default 0x1101, seen as 11 01 in the
                // frame.
                s.Service::run();
            },
            "11 00 9C 60 00 00 11 01 07 03 E4 00 12 3E 01 00 07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marked before the run, so that frames of earlier cases are not counted.
        const std::size_t since = sim.mark();
        SendLocalisationCommandDevice command(servicePort);
        c.run(command);
        EXPECT_EQ(std::vector<std::string>{c.sent}, sentSince(since));
    }
    expectCleanDissection(sim);
}

TEST_F(LocalisationCommand, DefaultsAndTheRefusedAddress)
{
    SendLocalisationCommandDevice command(servicePort);
    const SendLocalisationCommandDevice_In in(command);
    EXPECT_EQ("SendLocalisationCommandDevice", command.getServiceType());
    EXPECT_EQ(0x1101, in.getIndividualAddress());
    EXPECT_FALSE(in.getDisablePhysicalAction());
    EXPECT_FALSE(in.getStart());
    EXPECT_EQ(0, in.getChannelNumber());

    const std::size_t since = sim.mark();
    try {
        command.run(0, false, true, 1);
        ADD_FAILURE() << "address 0 accepted";
    } catch (const InvalidInputParameterException& e) {
        EXPECT_EQ(8197, e.code());
        EXPECT_EQ("input.IndividualAddress", e.message());
    }
    // The code is also kept in the service, besides being thrown.
    EXPECT_EQ(8197, command.getErrorCode());
    // The address is checked before anything goes out.
    EXPECT_TRUE(sentSince(since).empty());

    sim.ldataCon("negative");
    // The same object can run again after a refused input; this time the negative confirmation is
    // what raises.
    EXPECT_THROW(command.run(0x1105, false, true, 1), NegativeConfirmException);
}
