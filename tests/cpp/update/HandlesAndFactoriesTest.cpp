// Counted handles, the factories and the engine's device list without a port.
#include "updateClient/dllMain.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Exercises the counting handles, the object factories and an engine that has no serial port open.
// The counter stands in for a handled object and shows how often the handle's release method ran.
// The later tests fill an engine with device records, read them back as copies, and check which
// calls refuse with false and which throw.
struct Counted {
    int releases = 0;
    void release() { ++releases; }
};

TEST(AutoClosePtr, LastDropReleasesOnceHoweverManyCopies)
{
    Counted c;
    {
        // The release method is a template argument, so the handle can serve a class with any name
        // for its cleanup.
        AutoClosePtr<Counted, void, &Counted::release> a(&c);
        AutoClosePtr<Counted, void, &Counted::release> b(a);
        {
            AutoClosePtr<Counted, void, &Counted::release> d(b);
            EXPECT_EQ(d.Get(), &c);
        }
        // The innermost handle is gone, but two others still count on the object, so nothing may
        // be released yet.
        EXPECT_EQ(c.releases, 0);
    }
    EXPECT_EQ(c.releases, 1);

    AutoClosePtr<Counted, void, &Counted::release> empty(nullptr);
    EXPECT_FALSE(empty);
}

TEST(AutoClosePtrWrapper, DroppingTheLastHandleLeavesTheEngineUsable)
{
    CUpdate* engine = CreateCUpdateClassInstance();
    {
        p_ICUpdateWrapperType w(CreateCUpdateWrapperClassInstance(engine));
        p_ICUpdateWrapperType copy(w);
        EXPECT_TRUE(copy);
    }
    // Both wrapper handles are gone, yet the engine still answers. Its owner remains this test,
    // which releases it itself.
    EXPECT_EQ(engine->getNumDevices(), 0);
    engine->release();
}

TEST(Factories, PassThroughAndDistinctObjects)
{
    // The cast gives the null a pointer type, so that the call selects the overload taking an
    // engine. A null comes back as null, and below an existing engine comes back as the same
    // pointer rather than a copy.
    EXPECT_EQ(CreateCUpdateClassInstance(static_cast<CUpdate*>(nullptr)), nullptr);
    EXPECT_EQ(CreateCUpdateWrapperClassInstance(nullptr), nullptr);
    CUpdate* engine = CreateCUpdateClassInstance();
    EXPECT_EQ(CreateCUpdateClassInstance(engine), engine);
    EXPECT_EQ(CreateCUpdateWrapperClassInstance(engine), engine);
    delete engine;

    p_ICDeviceType a(CreateCDeviceClassInstance(std::vector<unsigned char>{0, 0xFA, 1, 2, 3, 4}, 0x1105));
    p_ICDeviceType b(CreateCDeviceClassInstance(std::vector<unsigned char>{0, 0xFA, 1, 2, 3, 4}, 0x1105));
    EXPECT_NE(a.Get(), b.Get());
    // Equal arguments still give separate records: changing one address to 0x1106 leaves the other
    // at 0x1105.
    a->setIndividualAddress(0x1106);
    EXPECT_EQ(b->getIndividualAddress(), 0x1105);
    p_ICDeviceType t(CreateCDeviceClassInstance("00:FA:01:02:03:04", 7));
    EXPECT_EQ(t->getSerialNumber(), (std::vector<unsigned char>{0, 0xFA, 1, 2, 3, 4}));

    NStopTimer::CStopTimer* timer = CreateCStopTimerClassInstance("", "m");
    EXPECT_EQ(timer->p_getInstance(), timer);
    timer->release();
}

TEST(EngineDeviceList, CopiesRecordsRefusesANinthAndHandsOutCopies)
{
    CUpdate engine;
    // Fills the list to its limit of eight, with addresses 0x1101 to 0x1108 in order, so index i
    // holds 0x1101 + i.
    for (int i = 0; i < 8; ++i) {
        p_ICDeviceType rec(CreateCDeviceClassInstance(std::vector<unsigned char>{0, 0xFA, 0, 0, 0, (unsigned char)i},
            static_cast<unsigned short>(0x1101 + i)));
        EXPECT_TRUE(engine.addDevice(rec->p_getInstance()));
        // The caller's record goes; the engine's copy stays.
    }
    p_ICDeviceType ninth(CreateCDeviceClassInstance(std::vector<unsigned char>{0, 0xFA, 0, 0, 0, 9}, 0x1109));
    EXPECT_FALSE(engine.addDevice(ninth->p_getInstance()));
    EXPECT_EQ(engine.getNumDevices(), 8);

    p_ICDeviceType copy = engine.getDevice(3);
    EXPECT_EQ(copy->getIndividualAddress(), 0x1104);
    EXPECT_EQ(copy->getUpdateID(), engine.getUpdateID());
    // Changes only the handed-out copy; a fresh copy of index 3 still shows 0x1101 + 3 = 0x1104.
    copy->setIndividualAddress(0x2222);
    EXPECT_EQ(engine.getDevice(3)->getIndividualAddress(), 0x1104);

    // One past the last index yields a real record carrying an error code, not a null handle,
    // whereas a negative index throws.
    p_ICDeviceType past = engine.getDevice(8);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->getErrorInd(), 0x414Fu);
    EXPECT_THROW(engine.getDevice(-1), std::out_of_range);

    // All records carry the base: no selector bit yet.
    EXPECT_EQ(engine.getDeviceBitMask(), 0);
    EXPECT_EQ(engine.getUpdateID() & 0xFF, 0u);
    EXPECT_EQ(engine.getBlocksWithTransmissionErrorsSize(), 0u);
}

TEST(EngineWithoutPort, SetUpdateIdsRefusesAndPreconditionsThrow)
{
    CUpdate engine;
    p_ICDeviceType rec(CreateCDeviceClassInstance(std::vector<unsigned char>{0, 0xFA, 0, 0, 0, 1}, 0x1101));
    engine.addDevice(rec->p_getInstance());
    EXPECT_FALSE(engine.serialPortIsOpen());
    // Without a port the call returns false before it changes a record, which the condition of 0
    // below confirms.
    EXPECT_FALSE(engine.setUpdateIDs());
    EXPECT_EQ(engine.getDevice(0)->getUpdateCond(), 0u); // no record touched
    try {
        engine.transmitImage();
        // FAIL records the failure and returns from the test; it throws nothing that the handler
        // below could catch.
        FAIL();
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "Bereich was not set !");
        EXPECT_EQ(e.code(), 0);
    }
}

TEST(TrialTimeOut, OneValueForAllEngines)
{
    CUpdate first(150);
    CUpdate second(250);
    // The time-out is shared by the engines: constructing the second with 250 replaces the 150
    // given to the first.
    EXPECT_EQ(first.getTrialTimeOutMS(), 250);
    first.setTrialTimeOutMS(200);
    EXPECT_EQ(second.getTrialTimeOutMS(), 200);
}

TEST(Listener, AnEmptyListenerTakesEveryCall)
{
    ITUpdaterObj listener;
    listener.initVal(1);
    listener.setVal(1);
    listener.setValMax();
    listener.setBlocksForTransmission(1);
    listener.setCurrentBlockNo(1);
    listener.setBlockSize(128);
    listener.setPageSize(512);
    listener.setCurrentPage(0);
    listener.setDeviceWithError(zadode::knx::SerialNumber());
    listener.setDeviceOverRepeater(zadode::knx::SerialNumber());
}

} // namespace
