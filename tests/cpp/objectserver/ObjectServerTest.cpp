/*
 * Runs ObjectServer on an STLObjectStore without an access port and checks what each call changes,
 * which events it raises and how it fails. ServerTest connects a recorder to the event signal, and
 * its take method returns the recorded events and empties the record, so a test calls it once
 * after its setup and again after the step it checks. Events arrive on the calling thread before
 * the operation returns, so the record needs no lock. Calls for the bus are followed up to the
 * point where the missing port stops them.
 */
#include "LogCapture.h"

#include "objectserver/ObjectServer.h"
#include "objectserver/ObjectServerException.h"
#include "objectserver/stl/STLObjectStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zadode::objectserver;
typedef std::vector<unsigned char> Bytes;
typedef std::vector<std::string> Ids;

namespace {

// The default size code 7 takes one byte without masking, so values such as 0x55 are stored as
// written.
ComObject makeObject(int number, int sizeCode = 7)
{
    ComObject object;
    object.setNumber(number);
    object.setObjectSize(sizeCode);
    return object;
}

// One event as a listener saw it: the code and the object numbers.
struct Event
{
    int code;
    std::vector<int> numbers;
    // The order and repeats of the numbers count, so an object reported twice makes a different
    // event.
    bool operator==(const Event& other) const { return code == other.code && numbers == other.numbers; }
};

// Google Test uses this to print a failed comparison: code 5 for object 1 reads {5: 1}.
std::ostream& operator<<(std::ostream& out, const Event& e)
{
    out << "{" << e.code << ":";
    for (int n : e.numbers)
        out << " " << n;
    return out << "}";
}

typedef std::vector<Event> Events;

class ServerTest : public ::testing::Test
{
protected:
    // store is declared before server and so exists when server takes it. The recorder is
    // connected before any listener of a test and is called first, so it notes an event even when
    // a later listener throws.
    ServerTest() : store(std::make_shared<STLObjectStore>()), server(store, nullptr)
    {
        server.getEventSignal().connect([this](const ComObjectList& objects, int code) {
            Event e{code, {}};
            // Keeps the numbers and not the pointers, because the objects in an event can change
            // after it.
            for (const ComObjectPtr& o : objects)
                e.numbers.push_back(o->getNumber());
            events.push_back(e);
        });
    }

    Events take()
    {
        // Swapping with an empty list returns the record and clears it in one step.
        Events result;
        result.swap(events);
        return result;
    }

    // Shared with the server, so a test can reach the stored objects themselves; the server hands
    // out copies.
    std::shared_ptr<STLObjectStore> store;
    ObjectServer server;
    Events events;
};

} // namespace

TEST_F(ServerTest, EachOperationRaisesItsEventAfterItsChange)
{
    struct Step
    {
        const char* what;
        std::function<void(ObjectServer&)> call;
        Events expected;
    };
    // The steps build on each other and must run in this order: setting the same value raises
    // nothing only because the step before stored 0x10. Object 2 has size code 0, so 0x01 and 0x03
    // are both stored as 0x01 and just the first raises an event. Removing the unknown object 99
    // is silent, while clearing an empty store still raises its event.
    const Step steps[] = {
        {"add", [](ObjectServer& s) { s.addComObject(makeObject(1)); }, {{1, {1}}}},
        {"add second", [](ObjectServer& s) { s.addComObject(makeObject(2, 0)); }, {{1, {2}}}},
        {"update", [](ObjectServer& s) { s.updateComObject(makeObject(1)); }, {{5, {1}}}},
        {"set new value", [](ObjectServer& s) { s.setData(1, Bytes{0x10}); }, {{5, {1}}}},
        {"set same value", [](ObjectServer& s) { s.setData(1, Bytes{0x10}); }, {}},
        {"set masked same value", [](ObjectServer& s) { s.setData(2, Bytes{0x01}); s.setData(2, Bytes{0x03}); },
         {{5, {2}}}},
        {"read value", [](ObjectServer& s) { EXPECT_EQ(Bytes{0x10}, s.getData(1)->getData()); }, {}},
        {"add group addresses", [](ObjectServer& s) {
             // The associate step refers to these ids, so they have to exist by then.
             s.addGroupAddress("S", 0x0901, "send");
             s.addGroupAddress("R", 0x0902, "receive", Bytes{1, 2, 3, 4, 5, 6});
         }, {}},
        {"associate", [](ObjectServer& s) { s.setAssociations(1, "S", Ids{"R"}); }, {{4, {1}}}},
        {"list associations", [](ObjectServer& s) {
             std::string send;
             Ids receive;
             s.getAssociations(1, send, receive);
             EXPECT_EQ("S", send);
             EXPECT_EQ(Ids{"R"}, receive);
         }, {}},
        {"remove associations", [](ObjectServer& s) { s.removeAssociations(1); }, {{4, {1}}}},
        {"remove group address", [](ObjectServer& s) { s.removeGroupAddress("R"); }, {}},
        {"remove unknown object", [](ObjectServer& s) { s.removeComObject(99); }, {}},
        {"remove object", [](ObjectServer& s) { s.removeComObject(2); }, {{2, {2}}}},
        {"clear", [](ObjectServer& s) { s.clear(); }, {{3, {}}}},
        {"clear empty store", [](ObjectServer& s) { s.clear(); }, {{3, {}}}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.call(server);
        EXPECT_EQ(step.expected, take());
    }
}

TEST_F(ServerTest, FailingOperationsRaiseNoEvent)
{
    // Size code 8 takes two bytes, so the cases below can fail with one byte and with three.
    server.addComObject(makeObject(1, 8));
    server.setData(1, Bytes{1, 2});
    // Clears the mark on the stored object, as getData would give only a copy. From here on a set
    // mark would mean that a failing call touched the value.
    store->readComObject(1, true)->resetDataModified();
    server.addGroupAddress("S", 1, "");
    take();

    struct Case
    {
        const char* what;
        std::function<void(ObjectServer&)> call;
        int code;
    };
    const Case cases[] = {
        {"add known object", [](ObjectServer& s) { s.addComObject(makeObject(1)); }, 12289},
        {"update unknown object", [](ObjectServer& s) { s.updateComObject(makeObject(5)); }, 12290},
        {"get unknown object", [](ObjectServer& s) { s.getData(5); }, 12290},
        {"set unknown object", [](ObjectServer& s) { s.setData(5, Bytes{1}); }, 12290},
        {"set wrong length", [](ObjectServer& s) { s.setData(1, Bytes{1, 2, 3}); }, 12291},
        {"write wrong length", [](ObjectServer& s) { s.writeToBus(1, Bytes{1}, true); }, 12291},
        {"add known group address", [](ObjectServer& s) { s.addGroupAddress("S", 2, ""); }, 12292},
        {"associate unknown id", [](ObjectServer& s) { s.setAssociations(1, "S", Ids{"nope"}); }, 12293},
        {"remove associations of unknown object", [](ObjectServer& s) { s.removeAssociations(5); }, 12290},
        {"read without send association", [](ObjectServer& s) {
             // Sets the flags directly in the store, which raises no event, so that the read gets
             // as far as looking for a send association. The server has no port either, yet the
             // code is 12295: the association is looked up before the port.
             s.getObjectStore()->readComObject(1, true)->setCommunicationFlag(1);
             s.getObjectStore()->readComObject(1, true)->setTransmitFlag(1);
             s.readFromBus(1);
         }, 12295},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            c.call(server);
            ADD_FAILURE() << "no exception";
        }
        catch (const ObjectServerException& e)
        {
            EXPECT_EQ(c.code, e.code());
        }
        // A failed call must leave no trace: no event, the old value and a clear mark.
        EXPECT_EQ(Events(), take());
        EXPECT_EQ((Bytes{1, 2}), server.getData(1)->getData());
        EXPECT_FALSE(server.getData(1)->isDataModified());
    }
}

TEST(ObjectServer, WithoutStoreEveryOperationFailsBeforeDoingAnything)
{
    ObjectServer server;
    int events = 0;
    server.getEventSignal().connect([&events](const ComObjectList&, int) { ++events; });
    const std::function<void()> calls[] = {
        [&] { server.addComObject(makeObject(1)); },
        [&] { server.updateComObject(makeObject(1)); },
        [&] { server.removeComObject(1); },
        [&] { server.getData(1); },
        [&] { server.setData(1, Bytes{1}); },
        [&] { server.writeToBus(1, Bytes{1}, true); },
        [&] { server.readFromBus(1); },
        [&] { server.readOnInit(0); },
        [&] { server.addGroupAddress("a", 1, "n"); },
        [&] { server.addGroupAddress("a", 1, "n", Bytes{1, 2, 3, 4, 5, 6}); },
        [&] { server.removeGroupAddress("a"); },
        [&] { server.setAssociations(1, "a", Ids()); },
        [&] { std::string s; Ids r; server.getAssociations(1, s, r); },
        [&] { server.removeAssociations(1); },
        [&] { server.clear(); },
        [&] { server.getObjectStore(); },
    };
    // getNextConnectionNumber draws a number itself, so two calls with nothing between them differ
    // by 1. A group address made before the store was checked would widen that gap.
    const int before = GroupAddress::getNextConnectionNumber();
    for (const auto& call : calls)
    {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const InvalidObjectStoreException& e)
        {
            EXPECT_EQ(12297, e.code());
        }
    }
    // No group address was made, so no connection number drawn.
    EXPECT_EQ(before + 1, GroupAddress::getNextConnectionNumber());
    EXPECT_EQ(0, events);
    // The missing port has its own exception, separate from the one for the store.
    EXPECT_THROW(server.getAccessPort(), InvalidAccessPortException);
}

TEST_F(ServerTest, RefusedGroupAddressStillUsesUpAConnectionNumber)
{
    // Hides the store of the fixture; the server is switched to this empty one.
    auto store = std::make_shared<STLObjectStore>();
    server.setObjectStore(store);
    server.addGroupAddress("A", 1, "");
    // The GroupAddress is built before the store refuses it, so its number is gone.
    EXPECT_THROW(server.addGroupAddress("A", 2, ""), GroupAddressExistsException);
    server.addGroupAddress("B", 3, "b", Bytes());
    // Shares address 3 with B: the id has to be unique, the address does not.
    server.addGroupAddress("C", 3, "c", Bytes{9, 8, 7, 6, 5, 4});
    const GroupAddressPtr a = store->getGroupAddress("A", true);
    const GroupAddressPtr b = store->getGroupAddress("B", true);
    const GroupAddressPtr c = store->getGroupAddress("C", true);
    // A drew n, the refused address n + 1 and B n + 2.
    EXPECT_EQ(a->getConnectionNumber() + 2, b->getConnectionNumber());
    EXPECT_EQ(1, a->getAddress());
    EXPECT_EQ("b", b->getName());
    EXPECT_TRUE(b->getSerialNumber().empty());
    EXPECT_EQ((Bytes{9, 8, 7, 6, 5, 4}), c->getSerialNumber());
}

TEST_F(ServerTest, EventsCarryTheStoredObjects)
{
    int cleared = 0;
    server.getEventSignal().connect([&cleared](const ComObjectList& objects, int code) {
        if (code == ObjectServerEvents::Modified)
            for (const ComObjectPtr& o : objects)
            {
                // The event carries the stored object itself, so clearing the mark here shows in
                // every later getData. The recorder of the fixture leaves the mark alone.
                o->resetDataModified();
                ++cleared;
            }
    });
    server.addComObject(makeObject(3));
    server.setData(3, Bytes{0x55});
    EXPECT_EQ(1, cleared);
    EXPECT_FALSE(server.getData(3)->isDataModified());
}

TEST_F(ServerTest, ValuesAreHandedOutAsCopies)
{
    // The caller reads a result after the store lock is released, while the
    // signal thread may change the stored object: what it gets is a copy
    // taken under the lock, which later changes do not reach, either way.
    server.addComObject(makeObject(3));
    const ComObjectPtr set = server.setData(3, Bytes{0x55});
    const ComObjectPtr got = server.getData(3);
    // Same value and no flags set, so the call completes although there is no port.
    const ComObjectPtr written = server.writeToBus(3, Bytes{0x55}, false);
    const ComObjectPtr read = server.readFromBus(3);  // no transmit flag: nothing sent
    server.setData(3, Bytes{0x66});
    for (const ComObjectPtr& copy : {set, got, written, read})
    {
        ASSERT_TRUE(copy);
        // Compares pointers: a result that is the stored object itself would fail here.
        EXPECT_NE(store->readComObject(3, true), copy);
        EXPECT_EQ(Bytes{0x55}, copy->getData());
        EXPECT_EQ(3, copy->getNumber());
    }
    // The other direction: changing a copy must not reach the store.
    got->setData(Bytes{0x77});
    EXPECT_EQ(Bytes{0x66}, server.getData(3)->getData());
}

TEST_F(ServerTest, ListenerExceptions)
{
    LogCapture log("knx.objectserver.ObjectServer");
    bool laterSlotCalled = false;
    // Connected after the recorder and before the next listener, so a throw here leaves the event
    // recorded and the later listener uncalled. The scoped connection also ends when the test
    // does.
    boost::signals2::scoped_connection thrower = server.getEventSignal().connect(
        [](const ComObjectList&, int code) {
            if (code == ObjectServerEvents::Added)
                throw Poco::InvalidArgumentException("listener failed");
            if (code == ObjectServerEvents::Cleared)
                throw std::runtime_error("not of the POCO family");
        });
    server.getEventSignal().connect([&laterSlotCalled](const ComObjectList&, int) { laterSlotCalled = true; });

    // A POCO-family exception ends the emission and is logged; the operation
    // completes.
    EXPECT_NO_THROW(server.addComObject(makeObject(4)));
    EXPECT_EQ((Events{{1, {4}}}), take());
    EXPECT_FALSE(laterSlotCalled);
    EXPECT_EQ(4, server.getData(4)->getNumber());
    auto lines = log.take();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(Poco::Message::PRIO_WARNING, lines[0].first);
    // The word notify is followed by the display text of the exception.
    EXPECT_EQ("notify Invalid argument: listener failed", lines[0].second);

    // Written only when the logger admits warnings.
    {
        // Replaces the outer capture for this block; its destructor puts the former channel and
        // level back.
        LogCapture quiet("knx.objectserver.ObjectServer", Poco::Message::PRIO_ERROR);
        server.addComObject(makeObject(5));
        EXPECT_TRUE(quiet.take().empty());
    }

    // Any other exception reaches the caller.
    EXPECT_THROW(server.clear(), std::runtime_error);
    // Without this the second clear would throw again and the later listener would still not be
    // reached.
    thrower.disconnect();
    server.clear();
    EXPECT_TRUE(laterSlotCalled);
}

TEST_F(ServerTest, ListenerMayCallTheServerOnItsThread)
{
    server.getEventSignal().connect([this](const ComObjectList& objects, int code) {
        // Testing the code first keeps objects[0] away from the empty list of a Cleared event. It
        // also stops the recursion, since the nested setData raises Modified and not Added.
        if (code == ObjectServerEvents::Added && objects[0]->getNumber() == 1)
            server.setData(1, Bytes{0x77});
    });
    server.addComObject(makeObject(1));
    // The nested event is raised while the first is still being delivered. The recorder runs
    // before this listener, so Added is noted first.
    EXPECT_EQ((Events{{1, {1}}, {5, {1}}}), take());
    EXPECT_EQ(Bytes{0x77}, server.getData(1)->getData());
}

TEST_F(ServerTest, NotifyModifiedReportsMarkedObjectsOnly)
{
    server.addComObject(makeObject(1));
    server.addComObject(makeObject(2));
    server.setData(1, Bytes{1});
    // Changing the stored object directly sets its mark without raising an event, so object 2 is
    // marked and object 1, after the reset below, is not.
    store->readComObject(2, true)->setData(Bytes{2});
    store->readComObject(1, true)->resetDataModified();
    take();
    ComObjectPtr two = store->readComObject(2, true);
    server.notifyModified(ComObjectList{store->readComObject(1, true), two, two});
    // Object 1 is filtered out, but the repeated entry for object 2 stays: the list is not reduced
    // to distinct objects.
    EXPECT_EQ((Events{{5, {2, 2}}}), take());
    // Reporting leaves the mark set; clearing it is up to a listener.
    EXPECT_TRUE(two->isDataModified());
    // When no marked object remains, no event is raised at all, and a null object is ignored too.
    server.notifyModified(ComObjectList{store->readComObject(1, true)});
    server.notify(ComObjectPtr(), 5);
    EXPECT_EQ(Events(), take());
}

TEST(ObjectServerEvents, Names)
{
    const char* names[] = {"Unknown", "Added", "Removed", "Cleared", "Association", "Modified",
                           "GroupValueWrite_Con", "GroupValueWrite_Ind", "GroupValueResponse_Con",
                           "GroupValueResponse_Ind", "GroupValueRead_Con", "GroupValueRead_Ind", "Unknown"};
    // Codes 1 to 11 have names; 0 and 12 check both edges of the range.
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(names[code], ObjectServerEvents::name(code));
    EXPECT_EQ("Unknown", ObjectServerEvents::name(-1));
}

TEST_F(ServerTest, BusOperationsWithoutPort)
{
    // Both flags and the send association are in place, so the port is the one thing that can stop
    // the calls.
    ComObject object = makeObject(1);
    object.setCommunicationFlag(1);
    object.setTransmitFlag(1);
    server.addComObject(object);
    server.addGroupAddress("S", 0x0901, "");
    server.setAssociations(1, "S", Ids());
    take();
    // Taken before the read, which connects a listener of its own and must remove it even when it
    // fails.
    const std::size_t listeners = server.getEventSignal().num_slots();

    EXPECT_THROW(server.readFromBus(1), InvalidAccessPortException);
    EXPECT_EQ(Events(), take());
    // The read's own listener is gone again.
    EXPECT_EQ(listeners, server.getEventSignal().num_slots());

    EXPECT_THROW(server.writeToBus(1, Bytes{3}, false), InvalidAccessPortException);
    // The value is stored and its event raised before the port is asked for, so a write that fails
    // for lack of a port still leaves the new value in the store.
    EXPECT_EQ((Events{{5, {1}}}), take());
    EXPECT_EQ(Bytes{3}, server.getData(1)->getData());
}
