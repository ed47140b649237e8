/*
 * Exercises an STLObjectStore through adding, changing, associating, listing and removing objects
 * and group addresses, and compares what it returns, raises and logs. Each test starts from the
 * small store that the fixture builds, changes it and reads it back. Two helpers flatten
 * association lists into plain numbers and ids, one seen from the object and one from the group
 * address. Log captures sit beside the store, and taking their lines empties them, so a test sees
 * just what its own calls wrote.
 */
#include "LogCapture.h"

#include "objectserver/ObjectServerException.h"
#include "objectserver/stl/STLObjectStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zadode::objectserver;
typedef std::vector<unsigned char> Bytes;
typedef std::vector<std::string> Ids;

namespace {

// The name follows from the number, 5 giving "object 5", so a test can recognise a stored object
// by its name.
ComObject makeObject(int number, int sizeCode = 7)
{
    ComObject object;
    object.setNumber(number);
    object.setObjectSize(sizeCode);
    object.setName("object " + std::to_string(number));
    return object;
}

GroupAddress makeGroupAddress(const std::string& id, int address)
{
    GroupAddress groupAddress;
    groupAddress.setId(id);
    groupAddress.setAddress(address);
    return groupAddress;
}

// Objects 5 and 6; group addresses S, R1, R2 (made in this order) and X, an
// address without associations; object 5 sends on S and listens on R2, R1.
class StoreTest : public ::testing::Test
{
protected:
    StoreTest() : storeLog("zadode.objectserver.ObjectStore"), stlLog("zadode.objectserver.STLObjectStore")
    {
        store.addComObject(makeObject(5));
        store.addComObject(makeObject(6));
        // All four share address 0x0100, which the lookup by address relies on. The order here
        // also decides the order of the association listings, so reordering the ids breaks
        // expectations further down.
        for (const char* id : {"S", "R1", "R2", "X"})
            store.addGroupAddress(makeGroupAddress(id, 0x0100));
        // R2 is given before R1 on purpose: the listings return R1 first, which shows that they do
        // not simply repeat the order of this call.
        store.setAssociations(5, "S", Ids{"R2", "R1"});
        // Drops whatever the setup logged, so that a test can count its own lines from zero.
        // stlLog is not emptied, so its checks cover the setup as well.
        storeLog.take();
    }

    // Flattens the associations of one object to (object, group address id) pairs. Despite the
    // name of the store call, the send association is part of the result and comes first: object 5
    // gives S, R1, R2. An unknown number raises 12290 instead of giving an empty list.
    std::vector<std::pair<int, std::string>> associationsOf(int number)
    {
        AssociationList associations;
        store.getComObjectReceiveAssociation(number, associations);
        std::vector<std::pair<int, std::string>> result;
        for (const Association& a : associations)
            result.emplace_back(a.getComObject()->getNumber(), a.getGroupAddress()->getId());
        return result;
    }

    // Gives the numbers of the objects associated with an address, senders included, so S yields 5
    // although object 5 only sends on it. An object associated twice appears twice. The lookup
    // passes true, so a mistyped id raises instead of looking like an address without listeners.
    std::vector<int> listenersOf(const std::string& id)
    {
        AssociationList associations;
        store.getGroupAddressAssociations(store.getGroupAddress(id, true), associations);
        std::vector<int> result;
        for (const Association& a : associations)
        {
            // The returned numbers no longer show which address an association belongs to, so that
            // is checked here.
            EXPECT_EQ(id, a.getGroupAddress()->getId());
            result.push_back(a.getComObject()->getNumber());
        }
        return result;
    }

    STLObjectStore store;
    // Both captures are declared after the store and are therefore destroyed before it.
    LogCapture storeLog;
    LogCapture stlLog;
};

typedef std::vector<std::pair<int, std::string>> Listing;

} // namespace

// Each failing operation: its code, the one log line with its priority, and
// the store left as it was.
TEST_F(StoreTest, FailuresLogThenRaise)
{
    struct Case
    {
        const char* what;
        // Takes the base type, so every case goes through the ObjectStore interface and not
        // through the concrete class.
        std::function<void(ObjectStore&)> call;
        int code;
        Poco::Message::Priority priority;
        std::string line;
    };
    // The codes are 12289 and 12292 for something already stored, 12290 and 12293 for something
    // not found, 12294 for an address still in use and 12295 for an object without associations.
    // With the receive ids R1, Q, Z the line names Q, the first unknown one, and object 5 must
    // keep its old associations although X and R1 exist. A null group address pointer is logged as
    // [?].
    const Case cases[] = {
        {"add known object", [](ObjectStore& s) { s.addComObject(makeObject(5)); }, 12289,
         Poco::Message::PRIO_WARNING, "ComObject [5] is already in the ObjectStore"},
        {"update unknown object", [](ObjectStore& s) { s.updateComObject(makeObject(9)); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [9] was not found in the ObjectStore"},
        {"write unknown object", [](ObjectStore& s) { s.writeComObject(makeObject(9)); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [9] was not found in the ObjectStore"},
        {"read unknown object", [](ObjectStore& s) { s.readComObject(7, true); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [7] was not found in the ObjectStore"},
        {"associate unknown object", [](ObjectStore& s) { s.setAssociations(7, "S", Ids()); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [7] was not found in the ObjectStore"},
        {"list associations of unknown object",
         [](ObjectStore& s) { std::string send; Ids receive; s.getAssociations(7, send, receive); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [7] was not found in the ObjectStore"},
        {"remove associations of unknown object", [](ObjectStore& s) { s.removeAssociations(-3); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [-3] was not found in the ObjectStore"},
        {"send association of unknown object",
         [](ObjectStore& s) { Association a; s.getComObjectSendAssociation(7, a); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [7] was not found in the ObjectStore"},
        {"receive associations of unknown object",
         [](ObjectStore& s) { AssociationList l; s.getComObjectReceiveAssociation(7, l); }, 12290,
         Poco::Message::PRIO_WARNING, "ComObject [7] was not found in the ObjectStore"},
        {"add known group address", [](ObjectStore& s) { s.addGroupAddress(makeGroupAddress("R1", 1)); }, 12292,
         Poco::Message::PRIO_WARNING, "GroupAddress [R1] is already in the ObjectStore"},
        {"get unknown group address", [](ObjectStore& s) { s.getGroupAddress("nope", true); }, 12293,
         Poco::Message::PRIO_WARNING, "GroupAddress [nope] was not found in the ObjectStore"},
        {"get group address in other case", [](ObjectStore& s) { s.getGroupAddress("r1", true); }, 12293,
         Poco::Message::PRIO_WARNING, "GroupAddress [r1] was not found in the ObjectStore"},
        {"associate unknown send id", [](ObjectStore& s) { s.setAssociations(5, "", Ids{"R1"}); }, 12293,
         Poco::Message::PRIO_WARNING, "GroupAddress [] was not found in the ObjectStore"},
        {"associate unknown receive id", [](ObjectStore& s) { s.setAssociations(5, "X", Ids{"R1", "Q", "Z"}); },
         12293, Poco::Message::PRIO_WARNING, "GroupAddress [Q] was not found in the ObjectStore"},
        {"associations of no group address",
         [](ObjectStore& s) { AssociationList l; s.getGroupAddressAssociations(GroupAddressPtr(), l); }, 12293,
         Poco::Message::PRIO_WARNING, "GroupAddress [?] was not found in the ObjectStore"},
        {"remove send-only group address", [](ObjectStore& s) { s.removeGroupAddress("S"); }, 12294,
         Poco::Message::PRIO_ERROR, "Can't remove Group Address [S]. Associations exist"},
        {"remove listened group address", [](ObjectStore& s) { s.removeGroupAddress("R2"); }, 12294,
         Poco::Message::PRIO_ERROR, "Can't remove Group Address [R2]. Associations exist"},
        {"send association of unassociated object",
         [](ObjectStore& s) { Association a; s.getComObjectSendAssociation(6, a); }, 12295,
         Poco::Message::PRIO_WARNING, "There are no Group Address Associations for ComObject [6]"},
    };
    // All cases run on one store, so a change left behind by a failing call would also disturb the
    // cases after it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            c.call(store);
            ADD_FAILURE() << "no exception";
        }
        catch (const ObjectServerException& e)
        {
            EXPECT_EQ(c.code, e.code());
            // The exception carries only the code; the readable text goes to the log.
            EXPECT_EQ("", e.message());
        }
        auto lines = storeLog.take();
        // Must be an ASSERT because lines[0] is read next. It ends the whole test, so the
        // remaining cases do not run after a wrong count.
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(c.priority, lines[0].first);
        EXPECT_EQ(c.line, lines[0].second);
        // Nothing changed.
        EXPECT_EQ("object 5", store.readComObject(5, true)->getName());
        EXPECT_EQ((Listing{{5, "S"}, {5, "R1"}, {5, "R2"}}), associationsOf(5));
        // Object 9 was offered to update and write, and neither may create it. The lookup passes
        // false because a logged miss would be counted as a line of the next case.
        EXPECT_EQ(nullptr, store.readComObject(9, false));
    }
    EXPECT_TRUE(stlLog.take().empty());
}

// Passing false turns a miss into a null pointer without a log line. Removing an unknown object or
// group address is quiet too, unlike removeAssociations, which raises 12290 for an unknown object.
// Ids are case-sensitive: "s" does not find S.
TEST_F(StoreTest, QuietMisses)
{
    EXPECT_EQ(nullptr, store.readComObject(7, false));
    EXPECT_EQ(nullptr, store.removeComObject(7));
    EXPECT_EQ(nullptr, store.getGroupAddress("nope", false));
    EXPECT_EQ(nullptr, store.getGroupAddress("s", false));
    store.removeGroupAddress("nope");
    EXPECT_TRUE(storeLog.take().empty());
}

TEST_F(StoreTest, StoredObjectsAreOwnCopiesSharedByPointer)
{
    ComObject given = makeObject(8);
    store.addComObject(given);
    given.setName("changed afterwards");
    ComObjectPtr stored = store.readComObject(8, true);
    EXPECT_EQ("object 8", stored->getName());
    EXPECT_EQ(stored, store.readComObject(8, true));

    // update and write overwrite every field, mark and time included.
    ComObject update = makeObject(8);
    update.setName("updated");
    update.setData(Bytes{0x10});
    update.setLastUpdate(99);
    // The return value is the pointer handed out earlier, not a new object, so holders of it see
    // the update.
    EXPECT_EQ(stored, store.updateComObject(update));
    EXPECT_EQ("updated", stored->getName());
    EXPECT_TRUE(stored->isDataModified());

    ComObject write = makeObject(8);
    write.setLastUpdate(1234);
    store.writeComObject(write);
    // The written object never had data set, so the 0x10 from the update is gone, and the modified
    // mark with it.
    EXPECT_EQ(Bytes(), stored->getData());
    EXPECT_FALSE(stored->isDataModified());
    EXPECT_EQ(1234, stored->getLastUpdate());
    // Writing the stored object back onto itself keeps it.
    stored->setData(Bytes{0x22});
    // Source and target are the same object here; a copy that cleared the target first would lose
    // the 0x22.
    store.writeComObject(*stored);
    EXPECT_EQ(Bytes{0x22}, stored->getData());

    // A removed object stays valid for who holds it.
    ComObjectPtr removed = store.removeComObject(8);
    EXPECT_EQ(stored, removed);
    EXPECT_EQ(Bytes{0x22}, removed->getData());
    EXPECT_EQ(nullptr, store.readComObject(8, false));

    ComObjectList all;
    store.getComObjects(all);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(5, all[0]->getNumber());
    EXPECT_EQ(6, all[1]->getNumber());
}

TEST_F(StoreTest, ObjectsListAscendingAndAppend)
{
    store.addComObject(makeObject(-2));
    store.addComObject(makeObject(100));
    store.addComObject(makeObject(1));
    // The list already holds 42, which was never stored. It must stay in front of the ascending
    // -2, 1, 5, 6, 100, so the call neither clears the list nor sorts what was in it.
    ComObjectList all{std::make_shared<ComObject>(makeObject(42))};
    store.getComObjects(all);
    std::vector<int> numbers;
    for (auto& o : all)
        numbers.push_back(o->getNumber());
    EXPECT_EQ((std::vector<int>{42, -2, 1, 5, 6, 100}), numbers);
}

TEST_F(StoreTest, AssociationListings)
{
    // Send association first, then the others by ascending connection number.
    EXPECT_EQ((Listing{{5, "S"}, {5, "R1"}, {5, "R2"}}), associationsOf(5));
    EXPECT_EQ((std::vector<int>{5}), listenersOf("S"));
    EXPECT_EQ((std::vector<int>{5}), listenersOf("R1"));

    Association send;
    // The object comes back as the return value, the association through the parameter.
    EXPECT_EQ(5, store.getComObjectSendAssociation(5, send)->getNumber());
    EXPECT_EQ("S", send.getGroupAddress()->getId());

    // Object 6 sends on R1 and lists S twice and its own send address again.
    store.setAssociations(6, "R1", Ids{"S", "R1", "S"});
    // The send address R1 is listed once although it is also a receive id, while the doubled S
    // stays doubled.
    EXPECT_EQ((Listing{{6, "R1"}, {6, "S"}, {6, "S"}}), associationsOf(6));
    EXPECT_EQ((std::vector<int>{5, 6, 6}), listenersOf("S"));
    // Seen from the address nothing is merged: object 6 counts once for sending on R1 and once for
    // listening to it.
    EXPECT_EQ((std::vector<int>{5, 6, 6}), listenersOf("R1"));

    // Setting again replaces the former associations.
    store.setAssociations(6, "X", Ids());
    EXPECT_EQ((Listing{{6, "X"}}), associationsOf(6));
    EXPECT_EQ((std::vector<int>{5}), listenersOf("S"));

    // Removing object 5 takes its entries; object 6 keeps its own.
    store.setAssociations(6, "X", Ids{"S"});
    // Unlike a group address, an object can be removed while it has associations; they go with it.
    ASSERT_NE(nullptr, store.removeComObject(5));
    EXPECT_EQ((std::vector<int>{6}), listenersOf("S"));
    EXPECT_EQ((std::vector<int>{}), listenersOf("R1"));
    EXPECT_EQ((Listing{{6, "X"}, {6, "S"}}), associationsOf(6));
    // Possible only now that object 5 is gone; with an association left this would raise 12294.
    store.removeGroupAddress("R1");
    EXPECT_EQ(nullptr, store.getGroupAddress("R1", false));

    store.removeAssociations(6);
    EXPECT_EQ(Listing(), associationsOf(6));
    // Listing an object without associations gives an empty list and this one line, where
    // getComObjectSendAssociation raises 12295. The earlier listings in this test must have logged
    // nothing here.
    EXPECT_EQ((std::vector<std::string>{
                  "Failed to retrieve the sendAssociation. Aborting getComObjectReceiveAssociationImpl for ComObject 6"}),
              stlLog.texts());
    store.removeGroupAddress("S");
    EXPECT_EQ(nullptr, store.getGroupAddress("S", false));
}

TEST_F(StoreTest, ReceiveIdsComeBackSortedWithoutTheSendId)
{
    for (const char* id : {"b", "A", "a", "B2"})
        store.addGroupAddress(makeGroupAddress(id, 0x0200));
    store.setAssociations(5, "S", Ids{"b", "A", "S", "a", "B2", "A"});
    std::string send = "untouched";
    Ids receive;
    store.getAssociations(5, send, receive);
    EXPECT_EQ("S", send);
    // Sorted by id with capitals before small letters, not by the order of adding, which was b, A,
    // a, B2. Of the six ids given, S drops out as the send id and the doubled A stays.
    EXPECT_EQ((Ids{"A", "A", "B2", "a", "b"}), receive);

    // No associations: send id untouched, no receive ids.
    send = "untouched";
    // Still holds the five ids of the first call; without clearing, the check for emptiness below
    // would fail.
    receive.clear();
    store.getAssociations(6, send, receive);
    EXPECT_EQ("untouched", send);
    EXPECT_TRUE(receive.empty());
}

TEST_F(StoreTest, GroupAddressesByAddress)
{
    auto idsAt = [this](unsigned short address) {
        GroupAddressList list;
        store.getGroupAddresses(address, list);
        Ids ids;
        for (auto& g : list)
            ids.push_back(g->getId());
        return ids;
    };
    // Made before "first" but added after it: the expected order follows the adding. Several ids
    // may share one address, as only the id has to be unique.
    GroupAddress second = makeGroupAddress("second", 0xFFFF);
    second.setSerialNumber(Bytes{0, 1, 2, 3, 4, 5});
    store.addGroupAddress(makeGroupAddress("first", 0xFFFF));
    store.addGroupAddress(second);
    EXPECT_EQ((Ids{"first", "second"}), idsAt(0xFFFF));
    EXPECT_EQ((Ids{"S", "R1", "R2", "X"}), idsAt(0x0100));
    // An address nobody uses gives an empty list, not an exception.
    EXPECT_EQ(Ids(), idsAt(0x0101));
    EXPECT_EQ((Bytes{0, 1, 2, 3, 4, 5}), store.getGroupAddress("second", true)->getSerialNumber());

    store.removeGroupAddress("first");
    EXPECT_EQ((Ids{"second"}), idsAt(0xFFFF));

    GroupAddressList all;
    store.getGroupAddresses(all);
    Ids ids;
    for (auto& g : all)
        ids.push_back(g->getId());
    EXPECT_EQ((Ids{"S", "R1", "R2", "X", "second"}), ids);
}

TEST_F(StoreTest, ClearEmptiesEverythingButNotTheNumbering)
{
    // X is the last address the fixture makes, so no other address in the store has a higher
    // number.
    const int last = store.getGroupAddress("X", true)->getConnectionNumber();
    // Works although S, R1 and R2 still have associations, which would make removeGroupAddress
    // refuse them.
    store.clear();
    ComObjectList objects;
    store.getComObjects(objects);
    GroupAddressList groupAddresses;
    store.getGroupAddresses(groupAddresses);
    EXPECT_TRUE(objects.empty());
    EXPECT_TRUE(groupAddresses.empty());
    store.getGroupAddresses(0x0100, groupAddresses);
    EXPECT_TRUE(groupAddresses.empty());
    // The number 5 is free again, so this does not raise 12289, and the new object does not
    // inherit the old associations.
    store.addComObject(makeObject(5));
    EXPECT_EQ(Listing(), associationsOf(5));

    GroupAddress next;
    // The numbers go on rising after clear(), so an address made later still sorts behind those
    // made earlier.
    EXPECT_GT(next.getConnectionNumber(), last);
}
