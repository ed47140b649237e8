// Group telegrams between the object server and the simulated transceiver:
// the exact octets sent, the telegrams taken in, and the events raised.

#include "LogCapture.h"
#include "bridge/ThreadProbe.h"
#include "support/SimTransceiver.h"

#include "objectserver/ObjectServer.h"
#include "objectserver/ObjectServerException.h"
#include "objectserver/SendTurnstile.h"
#include "objectserver/stl/STLObjectStore.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/access/FT12_SerialPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zadode::objectserver;
using simtest::hexBytes;
using simtest::hexString;
typedef std::vector<unsigned char> Bytes;
typedef std::vector<std::string> Ids;

namespace {

// Waits for the events of telegrams handled on the signal thread: every
// wait is bounded and fails the test when nothing comes.
const double WaitS = 5.0;

struct Event
{
    int code;
    std::vector<int> numbers;
    bool onSignalThread;
    bool operator==(const Event& o) const
    {
        return code == o.code && numbers == o.numbers && onSignalThread == o.onSignalThread;
    }
};

std::ostream& operator<<(std::ostream& out, const Event& e)
{
    out << "{" << e.code << ":";
    for (int n : e.numbers)
        out << " " << n;
    return out << (e.onSignalThread ? " signal}" : " caller}");
}

typedef std::vector<Event> Events;

// Shorthands for expected events.
Event sig(int code, std::vector<int> numbers) { return Event{code, std::move(numbers), true}; }
Event call(int code, std::vector<int> numbers) { return Event{code, std::move(numbers), false}; }

class EventRecorder
{
public:
    explicit EventRecorder(std::function<bool()> onSignalThread) : onSignalThread(std::move(onSignalThread)) {}

    void operator()(const ComObjectList& objects, int code)
    {
        Event e{code, {}, onSignalThread()};
        for (const ComObjectPtr& o : objects)
            e.numbers.push_back(o->getNumber());
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
        changed.notify_all();
    }

    // The events so far, once there are at least `count` (bounded wait).
    Events take(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::duration<double>(WaitS), [&] { return events.size() >= count; });
        Events result;
        result.swap(events);
        return result;
    }

private:
    std::function<bool()> onSignalThread;
    std::mutex mutex;
    std::condition_variable changed;
    Events events;
};

// An L_Data.ind from 1.1.5 with the given TPDU (TPCI/APCI octets and data).
std::string indication(int destination, const std::string& tpdu, const std::string& ctrl1 = "BC",
                       const std::string& ctrl2 = "E0", const std::string& additionalInfo = "",
                       const std::string& messageCode = "29")
{
    const Bytes info = hexBytes(additionalInfo);
    const Bytes apdu = hexBytes(tpdu);
    Bytes frame = hexBytes(messageCode);
    frame.push_back(static_cast<unsigned char>(info.size()));
    frame.insert(frame.end(), info.begin(), info.end());
    for (const Bytes& part : {hexBytes(ctrl1), hexBytes(ctrl2), hexBytes("11 05")})
        frame.insert(frame.end(), part.begin(), part.end());
    frame.push_back(static_cast<unsigned char>(destination >> 8));
    frame.push_back(static_cast<unsigned char>(destination & 0xFF));
    frame.push_back(static_cast<unsigned char>(apdu.empty() ? 0 : apdu.size() - 1));
    frame.insert(frame.end(), apdu.begin(), apdu.end());
    return hexString(frame);
}

// RF information of a system broadcast from the sender with that serial
// number (or of a domain, in an ordinary broadcast).
std::string rfInfo(const std::string& address)
{
    return "02 08 02 " + address + " 06";
}

struct Flags
{
    bool communication, read, write, transmit, update, readOnInit;
};

ComObject makeObject(int number, int sizeCode, Flags flags, int priority = 3)
{
    ComObject object;
    object.setNumber(number);
    object.setObjectSize(sizeCode);
    object.setPriority(priority);
    object.setCommunicationFlag(flags.communication);
    object.setReadFlag(flags.read);
    object.setWriteFlag(flags.write);
    object.setTransmitFlag(flags.transmit);
    object.setUpdateFlag(flags.update);
    object.setReadOnInitFlag(flags.readOnInit);
    return object;
}

const Flags Sender{true, false, false, true, false, false};
const Flags Receiver{true, false, true, false, false, false};
const Flags Answerer{true, true, false, false, false, false};
const Flags Reader{true, false, true, true, true, false};

class BusTest : public ::testing::Test
{
protected:
    BusTest() : recorder([this] { return port && port->isSignalThread(); }) {}

    void SetUp() override
    {
        port = std::make_shared<zadode::access::FT12_SerialPort>(true);
        port->open(sim.slavePath());
        store = std::make_shared<STLObjectStore>();
        server.reset(new ObjectServer(store, port));
        server->getEventSignal().connect(std::ref(recorder));
    }

    void TearDown() override
    {
        SendTurnstile::setHookForTest(nullptr);
        server.reset();
        port->close();
    }

    // An object with its own group address as send address.
    void addObject(const ComObject& object, const std::string& gaId, int address,
                   const Bytes& serialNumber = Bytes())
    {
        server->addComObject(object);
        server->addGroupAddress(gaId, static_cast<unsigned short>(address), "", serialNumber);
        server->setAssociations(object.getNumber(), gaId, Ids());
        recorder.take(0);
    }

    Bytes valueOf(int number) { return server->getData(number)->getData(); }

    simtest::SimTransceiver sim;
    std::shared_ptr<zadode::access::FT12_SerialPort> port;
    std::shared_ptr<STLObjectStore> store;
    std::unique_ptr<ObjectServer> server;
    EventRecorder recorder;
};

} // namespace

TEST_F(BusTest, GroupValueWritesGoOutWithTheExactOctets)
{
    struct Case
    {
        int sizeCode;
        int priority;
        Bytes value;
        const char* expected;
    };
    const Case cases[] = {
        // 1 bit, normal priority: the value in the APCI octet.
        {0, 1, Bytes{0x01}, "11 00 84 E0 00 00 09 01 01 00 81"},
        // 6 bits, low priority: still in the APCI octet.
        {5, 3, Bytes{0x3F}, "11 00 8C E0 00 00 09 02 01 00 BF"},
        // 7 bits, system priority: an octet of its own.
        {6, 0, Bytes{0x7F}, "11 00 80 E0 00 00 09 03 02 00 80 7F"},
        // 2 bytes, urgent.
        {8, 2, Bytes{0x12, 0x34}, "11 00 88 E0 00 00 09 04 03 00 80 12 34"},
        // 14 bytes; the priority keeps its two low bits.
        {19, 7, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         "11 00 8C E0 00 00 09 05 0F 00 80 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E"},
    };
    int number = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        addObject(makeObject(number, c.sizeCode, Sender, c.priority), "GA" + std::to_string(number),
                  0x0900 + number);
        const std::size_t since = sim.mark();
        EXPECT_EQ(c.value, server->writeToBus(number, c.value, false)->getData());
        EXPECT_EQ((Events{call(5, {number}), call(6, {number})}), recorder.take(2));
        EXPECT_EQ(std::vector<Bytes>{hexBytes(c.expected)}, sim.hostCemi("11", since));
        ++number;
    }
}

TEST_F(BusTest, WriteToBusSendsOnlyWhatIsDueAndAllowed)
{
    addObject(makeObject(1, 7, Sender), "S1", 0x0A01);
    addObject(makeObject(2, 7, Flags{true, false, false, false, false, false}), "S2", 0x0A02);
    addObject(makeObject(3, 7, Flags{false, false, false, true, false, false}), "S3", 0x0A03);
    server->addComObject(makeObject(4, 7, Sender));
    recorder.take(0);

    const std::size_t since = sim.mark();
    server->writeToBus(1, Bytes{5}, false);
    EXPECT_EQ((Events{call(5, {1}), call(6, {1})}), recorder.take(2));
    // Unchanged: nothing without force, the telegram and event 6 with it.
    server->writeToBus(1, Bytes{5}, false);
    EXPECT_EQ(Events(), recorder.take(0));
    server->writeToBus(1, Bytes{5}, true);
    EXPECT_EQ((Events{call(6, {1})}), recorder.take(1));
    // Without the transmit or the communication flag: stored, event 5, no telegram.
    EXPECT_EQ(Bytes{7}, server->writeToBus(2, Bytes{7}, true)->getData());
    EXPECT_EQ(Bytes{8}, server->writeToBus(3, Bytes{8}, true)->getData());
    EXPECT_EQ((Events{call(5, {2}), call(5, {3})}), recorder.take(2));
    // Without a send association: stored and event 5, then the failure.
    try
    {
        server->writeToBus(4, Bytes{9}, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const AssociationNotFoundException& e)
    {
        EXPECT_EQ(12295, e.code());
    }
    EXPECT_EQ(Bytes{9}, valueOf(4));
    EXPECT_EQ((Events{call(5, {4})}), recorder.take(1));

    EXPECT_EQ((std::vector<Bytes>{hexBytes("11 00 8C E0 00 00 0A 01 02 00 80 05"),
                                  hexBytes("11 00 8C E0 00 00 0A 01 02 00 80 05")}),
              sim.hostCemi("11", since));

    // A failed send, a missing or a negative confirmation, reaches the
    // caller after event 5; no event 6.
    struct Failure
    {
        const char* mode;
        const char* text;
    };
    unsigned char value = 6;
    for (const Failure& f : {Failure{"none", "L_Data.con timeout."},
                             Failure{"negative", "zadodeAccess exception: Negative L_Data.con"}})
    {
        SCOPED_TRACE(f.mode);
        sim.ldataCon(f.mode, 1);
        try
        {
            server->writeToBus(1, Bytes{value++}, false);
            ADD_FAILURE() << "no exception";
        }
        catch (const zadode::access::AccessPortException& e)
        {
            EXPECT_EQ(f.text, e.displayText());
        }
        EXPECT_EQ((Events{call(5, {1})}), recorder.take(1));
    }

    // Without a port.
    server->setAccessPort(nullptr);
    EXPECT_THROW(server->writeToBus(1, Bytes{0x0A}, false), InvalidAccessPortException);
    EXPECT_EQ((Events{call(5, {1})}), recorder.take(1));
}

TEST_F(BusTest, ReceivedWritesAndResponsesTakeTheValue)
{
    LogCapture log("knx.objectserver.ObjectServer");
    server->addGroupAddress("A", 0x0B01, "");
    server->addGroupAddress("B", 0x0B02, "");
    server->addGroupAddress("C1", 0x0B03, "");
    server->addGroupAddress("C2", 0x0B03, "");
    server->addComObject(makeObject(1, 7, Receiver));
    server->addComObject(makeObject(2, 7, Receiver));
    server->addComObject(makeObject(3, 7, Flags{true, false, false, true, true, false}));  // no write flag
    server->addComObject(makeObject(4, 8, Receiver));                                      // 2 bytes
    server->addComObject(makeObject(5, 0, Reader));
    server->addComObject(makeObject(6, 0, Flags{true, false, false, true, true, false}));  // update only
    server->addComObject(makeObject(7, 7, Receiver));
    server->setAssociations(2, "B", Ids{"A"});  // listens on A, sends on B
    server->setAssociations(1, "A", Ids());
    server->setAssociations(3, "A", Ids());
    server->setAssociations(4, "A", Ids());
    server->setAssociations(5, "B", Ids());
    server->setAssociations(6, "B", Ids());
    server->setAssociations(7, "C1", Ids{"C2"});
    recorder.take(0);

    // Objects 2 (through a receive address) and 1 (its send address) take
    // the value, in store order; 3 lacks the write flag; 4 has the wrong size.
    sim.inject(indication(0x0B01, "00 80 42"));
    EXPECT_EQ((Events{sig(5, {2, 1}), sig(7, {2, 1})}), recorder.take(2));
    EXPECT_EQ(Bytes{0x42}, valueOf(1));
    EXPECT_TRUE(valueOf(3).empty());
    EXPECT_EQ(std::vector<std::string>{"onGroupValueWrite_Ind ComObject data format mismatch "
                                       "(datapoint size mismatch): ComObject Data Size mismatch"},
              log.texts());

    // The same value again: event 7 for both, event 5 only while a mark is set.
    store->readComObject(1, true)->resetDataModified();
    sim.inject(indication(0x0B01, "00 80 42"));
    EXPECT_EQ((Events{sig(5, {2}), sig(7, {2, 1})}), recorder.take(2));

    // A response (value in the APCI octet) needs the update and write flags.
    sim.inject(indication(0x0B02, "00 41"));
    EXPECT_EQ((Events{sig(5, {5}), sig(9, {5})}), recorder.take(2));
    EXPECT_EQ(Bytes{0x01}, valueOf(5));
    EXPECT_TRUE(valueOf(6).empty());

    // Listed twice through two group addresses of one address: taken, and
    // reported in both events, twice.
    sim.inject(indication(0x0B03, "00 80 10"));
    EXPECT_EQ((Events{sig(5, {7, 7}), sig(7, {7, 7})}), recorder.take(2));
    EXPECT_EQ(Bytes{0x10}, valueOf(7));
}

// Only group telegrams reach the objects, and a group address bound to an
// RF sender only takes that sender's system broadcasts. The last telegram
// is taken by both objects, so every earlier one has been handled when its
// events arrive.
TEST_F(BusTest, OnlyGroupTelegramsOfTheRightSenderAreTaken)
{
    const std::string own = "00 00 DE AD 00 01";  // also the transceiver's RF domain
    addObject(makeObject(1, 7, Flags{true, true, true, false, false, false}), "any", 0x0C01);
    addObject(makeObject(2, 7, Receiver), "rf", 0x0C02, hexBytes(own));
    server->addGroupAddress("rf-any", 0x0C03, "");
    server->addGroupAddress("rf-only", 0x0C03, "", hexBytes(own));
    server->setAssociations(1, "any", Ids{"rf-any"});
    server->setAssociations(2, "rf", Ids{"rf-only"});
    recorder.take(0);

    const std::size_t since = sim.mark();
    const std::string ignored[] = {
        // to an individual address of the same value
        indication(0x0C01, "00 80 01", "BC", "60"),
        indication(0x0C01, "00 00", "BC", "60"),
        // transport-layer frames: a connect without APCI octet, control
        // frames and numbered data, none of them a group read or write
        indication(0x0C01, "80"),
        indication(0x0C01, "80 00"),
        indication(0x0C01, "C2 80"),
        indication(0x0C01, "44 80 03"),
        indication(0x0C01, "44 00"),
        // no L_Data.ind
        indication(0x0C01, "00 80 04", "BC", "E0", "", "2E"),
        indication(0x0C01, "00 00", "BC", "E0", "", "2E"),
        // another service on the group address
        indication(0x0C01, "03 D5 00 01 01 10 01"),
        // the bound sender, but as a domain broadcast
        indication(0x0C02, "00 80 05", "BC", "E0", rfInfo(own)),
        // system broadcasts of another sender and without RF information
        indication(0x0C02, "00 80 06", "AC", "E0", rfInfo("00 00 DE AD 00 02")),
        indication(0x0C02, "00 80 07", "AC", "E0"),
    };
    for (const std::string& frame : ignored)
        sim.inject(frame);
    // The bound sender's system broadcast; any sender on the free address.
    sim.inject(indication(0x0C02, "00 80 21", "AC", "E0", rfInfo(own)));
    sim.inject(indication(0x0C01, "00 80 11", "AC", "E0", rfInfo("01 02 03 04 05 06")));
    sim.inject(indication(0x0C03, "00 80 31", "AC", "E0", rfInfo(own)));
    EXPECT_EQ((Events{sig(5, {2}), sig(7, {2}), sig(5, {1}), sig(7, {1}), sig(5, {1, 2}), sig(7, {1, 2})}),
              recorder.take(6));
    EXPECT_EQ(Bytes{0x31}, valueOf(1));
    EXPECT_EQ(Bytes{0x31}, valueOf(2));
    EXPECT_TRUE(sim.hostCemi("11", since).empty());
}

TEST_F(BusTest, AReadIsAnsweredByOneObject)
{
    LogCapture log("knx.objectserver.ObjectServer");
    server->addGroupAddress("R", 0x0D01, "");
    server->addComObject(makeObject(9, 7, Receiver));        // no read flag: passed over
    server->addComObject(makeObject(1, 7, Answerer, 1));
    server->addComObject(makeObject(2, 7, Answerer, 2));
    server->setData(1, Bytes{0x55});
    server->setData(2, Bytes{0x66});
    server->setAssociations(9, "R", Ids());
    server->setAssociations(1, "R", Ids());
    server->setAssociations(2, "R", Ids());
    addObject(makeObject(3, 8, Answerer), "R2", 0x0D02);   // 2 bytes, no value
    addObject(makeObject(4, 3, Answerer), "R3", 0x0D03);   // 4 bits, no value

    std::size_t since = sim.mark();
    sim.inject(indication(0x0D01, "00 00"));
    EXPECT_EQ((Events{sig(11, {1})}), recorder.take(1));
    // Objects without a value answer without a data octet, or data bits 0.
    sim.inject(indication(0x0D02, "00 00"));
    EXPECT_EQ((Events{sig(11, {3})}), recorder.take(1));
    sim.inject(indication(0x0D03, "00 00"));
    EXPECT_EQ((Events{sig(11, {4})}), recorder.take(1));
    EXPECT_EQ((std::vector<Bytes>{hexBytes("11 00 84 E0 00 00 0D 01 02 00 40 55"),
                                  hexBytes("11 00 8C E0 00 00 0D 02 01 00 40"),
                                  hexBytes("11 00 8C E0 00 00 0D 03 01 00 40")}),
              sim.hostCemi("11", since));

    // The first answer fails to go out: the next object answers.
    since = sim.mark();
    sim.ldataCon("none", 1);
    sim.inject(indication(0x0D01, "00 00"));
    EXPECT_EQ((Events{sig(11, {2})}), recorder.take(1));
    EXPECT_EQ((std::vector<Bytes>{hexBytes("11 00 84 E0 00 00 0D 01 02 00 40 55"),
                                  hexBytes("11 00 88 E0 00 00 0D 01 02 00 40 66")}),
              sim.hostCemi("11", since));
    const std::vector<std::string> lines = log.texts();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines.back().find("onGroupValueRead_Ind ")) << lines.back();
}

TEST_F(BusTest, ReadFromBusWaitsForTheResponse)
{
    addObject(makeObject(1, 7, Reader), "S1", 0x0E01);
    addObject(makeObject(2, 7, Flags{true, false, false, true, true, false}), "S2", 0x0E02);  // no write flag
    addObject(makeObject(3, 7, Flags{false, false, true, true, true, false}), "S3", 0x0E03);  // no comm flag
    addObject(makeObject(4, 7, Receiver), "S4", 0x0E04);

    // Answered: the response's events, then event 10 on the caller's thread.
    std::size_t since = sim.mark();
    auto answered = std::async(std::launch::async, [this] { return server->readFromBus(1); });
    sim.waitHostCemi("11 00 8C E0 00 00 0E 01 01 00 00", WaitS, since);
    sim.inject(indication(0x0E01, "00 40 2A"));
    EXPECT_EQ(Bytes{0x2A}, answered.get()->getData());
    EXPECT_EQ((Events{sig(5, {1}), sig(9, {1}), call(10, {1})}), recorder.take(3));
    EXPECT_EQ(std::vector<Bytes>{hexBytes("11 00 8C E0 00 00 0E 01 01 00 00")}, sim.hostCemi("11", since));

    // A response the object does not take: the read ends after its wait,
    // with the object unchanged and no event.
    since = sim.mark();
    auto unanswered = std::async(std::launch::async, [this] { return server->readFromBus(2); });
    sim.waitHostCemi("11 00 8C E0 00 00 0E 02 01 00 00", WaitS, since);
    sim.inject(indication(0x0E02, "00 40 2B"));
    EXPECT_TRUE(unanswered.get()->getData().empty());

    // A negative confirmation of the read fails it, without event 10.
    sim.ldataCon("negative", 1);
    EXPECT_THROW(server->readFromBus(2), zadode::access::AccessPortException);

    // Without the communication flag: no telegram at all.
    EXPECT_TRUE(server->readFromBus(3)->getData().empty());
    EXPECT_EQ(Events(), recorder.take(0));
    EXPECT_EQ((std::vector<Bytes>{hexBytes("11 00 8C E0 00 00 0E 02 01 00 00"),
                                  hexBytes("11 00 8C E0 00 00 0E 02 01 00 00")}),
              sim.hostCemi("11", since));

    // Called by a listener on the signal thread, the read cannot take its
    // answer in while it waits: no event 10, the answer comes in afterwards.
    boost::signals2::scoped_connection reading =
        server->getEventSignal().connect([this](const ComObjectList& objects, int code) {
            if (code == ObjectServerEvents::GroupValueWrite_Ind && objects[0]->getNumber() == 4)
                server->readFromBus(1);
        });
    since = sim.mark();
    sim.inject(indication(0x0E04, "00 80 01"));
    sim.waitHostCemi("11 00 8C E0 00 00 0E 01 01 00 00", WaitS, since);
    sim.inject(indication(0x0E01, "00 40 2C"));
    EXPECT_EQ((Events{sig(5, {4}), sig(7, {4}), sig(5, {1}), sig(9, {1})}), recorder.take(4));
    EXPECT_EQ(Bytes{0x2C}, valueOf(1));
}

TEST_F(BusTest, ReadOnInitReadsObjectsWithoutValueInOrder)
{
    const Flags onInit{true, false, true, true, true, true};
    addObject(makeObject(4, 7, onInit), "G4", 0x0F04);
    addObject(makeObject(1, 7, onInit), "G1", 0x0F01);
    addObject(makeObject(2, 7, onInit), "G2", 0x0F02);
    addObject(makeObject(3, 7, Reader), "G3", 0x0F03);  // no read-on-init flag
    server->setData(2, Bytes{0x22});
    recorder.take(1);

    const std::size_t since = sim.mark();
    auto pass = std::async(std::launch::async, [this] { server->readOnInit(10); });
    sim.waitHostCemi("11 00 8C E0 00 00 0F 01 01 00 00", WaitS, since);
    sim.inject(indication(0x0F01, "00 40 01"));
    sim.waitHostCemi("11 00 8C E0 00 00 0F 04 01 00 00", WaitS, since);
    sim.inject(indication(0x0F04, "00 40 04"));
    pass.get();
    EXPECT_EQ((Events{sig(5, {1}), sig(9, {1}), call(10, {1}), sig(5, {4}), sig(9, {4}), call(10, {4})}),
              recorder.take(6));
    EXPECT_EQ((std::vector<Bytes>{hexBytes("11 00 8C E0 00 00 0F 01 01 00 00"),
                                  hexBytes("11 00 8C E0 00 00 0F 04 01 00 00")}),
              sim.hostCemi("11", since));

    // A failure ends the pass: object 5 has no send association, so object
    // 6 behind it is not read. Objects with a value are passed over.
    server->addComObject(makeObject(5, 7, onInit));
    addObject(makeObject(6, 7, onInit), "G6", 0x0F06);
    EXPECT_THROW(server->readOnInit(0), AssociationNotFoundException);
    EXPECT_EQ(2u, sim.hostCemi("11", since).size());
    EXPECT_EQ(Events(), recorder.take(0));
}

TEST_F(BusTest, FailuresOnTheSignalThreadAreLoggedAndTheNextTelegramIsHandled)
{
    LogCapture log("knx.objectserver.ObjectServer");
    addObject(makeObject(1, 7, Receiver), "A", 0x1101);
    boost::signals2::scoped_connection failing =
        server->getEventSignal().connect([](const ComObjectList& objects, int code) {
            if (code != ObjectServerEvents::GroupValueWrite_Ind)
                return;
            if (objects[0]->getData()[0] == 1)
                throw std::runtime_error("listener broke");
            if (objects[0]->getData()[0] == 2)
                throw Poco::IOException("listener failed");
        });
    sim.inject(indication(0x1101, "00 80 01"));
    sim.inject(indication(0x1101, "00 80 02"));
    sim.inject(indication(0x1101, "00 80 03"));
    EXPECT_EQ((Events{sig(5, {1}), sig(7, {1}), sig(5, {1}), sig(7, {1}), sig(5, {1}), sig(7, {1})}),
              recorder.take(6));
    EXPECT_EQ(Bytes{0x03}, valueOf(1));
    const auto lines = log.take();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Poco::Message::PRIO_ERROR, lines[0].first);
    EXPECT_EQ("onPacket listener broke", lines[0].second);
    EXPECT_EQ(Poco::Message::PRIO_WARNING, lines[1].first);
    EXPECT_EQ("notify I/O error: listener failed", lines[1].second);
}

// The server may go while a telegram is still in hand on the signal thread:
// its destructor waits for that telegram, so the listener never runs on a
// destroyed server.
TEST_F(BusTest, DestructionWaitsForTheTelegramInHand)
{
    addObject(makeObject(1, 7, Receiver), "A", 0x1201);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released(release.get_future());
    std::atomic<bool> listenerDone{false};
    server->getEventSignal().connect([&](const ComObjectList&, int code) {
        if (code != ObjectServerEvents::GroupValueWrite_Ind)
            return;
        entered.set_value();
        released.wait();
        listenerDone = true;
    });
    sim.inject(indication(0x1201, "00 80 01"));
    ASSERT_EQ(std::future_status::ready, entered.get_future().wait_for(std::chrono::duration<double>(WaitS)));
    std::atomic<long> destroyerThread{0};
    auto destroyer = std::async(std::launch::async, [this, &listenerDone, &destroyerThread] {
        destroyerThread = thread_probe::currentThreadId();
        server.reset();
        return listenerDone.load();
    });
    // The listener is let go only once the destructor sleeps in its wait, or
    // has ended (a destructor that does not wait ends first, and the result
    // shows it).
    while (destroyerThread == 0)
        std::this_thread::yield();
    while (destroyer.wait_for(std::chrono::seconds(0)) != std::future_status::ready
           && !thread_probe::blockedInFutex(destroyerThread))
        std::this_thread::yield();
    release.set_value();
    EXPECT_TRUE(destroyer.get());
}

// A caller's write whose confirmation the transceiver holds back does not
// hold the store: meanwhile another caller sets and reads values, and the
// signal thread takes a received write in; the write itself then fails with
// the port's time-out.
TEST_F(BusTest, AWriteWaitingForItsConfirmationHoldsUpNeitherCallersNorReceivedTelegrams)
{
    addObject(makeObject(1, 7, Sender), "S", 0x0B01);
    addObject(makeObject(2, 7, Receiver), "R", 0x0B02);
    port->setLDataConfirmTimeout(5000);
    std::promise<void> taken;
    boost::signals2::scoped_connection listening =
        server->getEventSignal().connect([&taken](const ComObjectList& objects, int code) {
            if (code == ObjectServerEvents::GroupValueWrite_Ind && objects.size() == 1 && objects[0]->getNumber() == 2)
                taken.set_value();
        });
    sim.ldataCon("none", 1);
    const std::size_t since = sim.mark();
    auto writer = std::async(std::launch::async, [this] { server->writeToBus(1, Bytes{0x05}, false); });
    sim.waitHostCemi("11", WaitS, since);

    EXPECT_EQ(Bytes{0x06}, server->setData(2, Bytes{0x06})->getData());
    EXPECT_EQ(Bytes{0x05}, valueOf(1));
    sim.inject(indication(0x0B02, "00 80 07"));
    EXPECT_EQ(std::future_status::ready, taken.get_future().wait_for(std::chrono::duration<double>(WaitS)));
    EXPECT_NE(std::future_status::ready, writer.wait_for(std::chrono::seconds(0)))
        << "the other calls waited for the write's confirmation";
    EXPECT_THROW(writer.get(), zadode::access::LDataConfirmTimeoutException);
    EXPECT_EQ(Bytes{0x07}, valueOf(2));
}

// Two callers write one object; the first is held after it stored its value
// and released the store lock, before its send. The second stores and, were
// the sends not kept in order, would send first and leave the bus at the
// older value. The first is let go once the second waits for its turn, or
// has ended.
TEST_F(BusTest, WritesOfOneObjectGoOutInTheOrderOfTheirStores)
{
    addObject(makeObject(1, 7, Sender), "S", 0x0B01);
    std::mutex mutex;
    std::condition_variable changed;
    int queued = 0;
    bool secondWaits = false, secondDone = false, released = false;
    SendTurnstile::setHookForTest([&](SendTurnstile::Stage stage) {
        std::unique_lock<std::mutex> lock(mutex);
        if (stage == SendTurnstile::Stage::Queued && queued++ == 0)
        {
            changed.notify_all();
            changed.wait_for(lock, std::chrono::duration<double>(WaitS), [&] { return released; });
        }
        else if (stage == SendTurnstile::Stage::Waiting)
        {
            secondWaits = true;
            changed.notify_all();
        }
    });
    const auto waitFor = [&](const std::function<bool()>& condition) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(WaitS), condition);
    };

    const std::size_t since = sim.mark();
    auto first = std::async(std::launch::async, [this] { server->writeToBus(1, Bytes{0x05}, false); });
    EXPECT_TRUE(waitFor([&] { return queued == 1; }));
    auto second = std::async(std::launch::async, [&] {
        server->writeToBus(1, Bytes{0x06}, false);
        std::lock_guard<std::mutex> lock(mutex);
        secondDone = true;
        changed.notify_all();
    });
    EXPECT_TRUE(waitFor([&] { return secondWaits || secondDone; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    first.get();
    second.get();

    Bytes onTheLine;
    for (const Bytes& frame : sim.hostCemi("11", since))
        onTheLine.push_back(frame.back());
    EXPECT_EQ((Bytes{0x05, 0x06}), onTheLine);
    EXPECT_EQ(Bytes{0x06}, valueOf(1));
    if (!onTheLine.empty())
    {
        EXPECT_EQ(Bytes{onTheLine.back()}, valueOf(1)) << "the bus ends at another value than the store";
    }
    EXPECT_EQ((Events{call(5, {1}), call(5, {1}), call(6, {1}), call(6, {1})}), recorder.take(4));
}
