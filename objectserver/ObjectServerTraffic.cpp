// The object server's part in group communication: answering group-value
// reads from its objects, taking group-value writes and responses into them,
// and sending group-value writes and reads for its callers.

#include "objectserver/ObjectServer.h"

#include "objectserver/Log.h"
#include "objectserver/ObjectServerException.h"

#include "zadode/access/KnxPort.h"
#include "zadode/access/LinkLayerManagement.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/knx/AddressType.h"
#include "zadode/knx/Apci.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/MessageCode.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include <Poco/Event.h>
#include <Poco/Thread.h>

#include <optional>

namespace zadode {
namespace objectserver {

namespace {

using knx::cemi::Frame;

// Size codes up to this one (6 bits) ride in the APCI octet.
const int LastShortSizeCode = 5;
// TPCI bits of the first TPDU octet: set for transport-layer control frames
// (connect, disconnect, acknowledgements) and for numbered data.
const unsigned char TpciControlOrNumbered = 0xC0;

const char* const LoggerName = "knx.objectserver.ObjectServer";

bool takesPartIn(const ComObject& object, int flag)
{
    return isCommunicationFlagEnabled(object.getCommunicationFlag()) && isCommunicationFlagEnabled(flag);
}

// An L_Data.req from the kit's frame defaults, as a system broadcast to the
// group address `destination` with the object's priority.
void prepareGroupFrame(Frame& frame, unsigned short apci, int destination, const ComObject& object)
{
    frame.setDefaults();
    frame.setMessageCode(knx::cemi::MessageCode::L_Data_Req);
    frame.setApci(apci);
    frame.setAddressType(knx::AddressType::getDefaultAddressType(apci));
    frame.setSystemBroadcastFlag(false);
    frame.setDestAddress(static_cast<unsigned short>(destination));
    frame.setPriority(static_cast<unsigned char>(object.getPriority()));
}

// The object's send group address (AssociationNotFoundException when it has
// none).
GroupAddressPtr getSendAddress(ObjectStore& store, const ComObject& object)
{
    Association association;
    store.getComObjectSendAssociation(object.getNumber(), association);
    return association.getGroupAddress();
}

// Sends under the connector's send semaphore, so that the object server's
// answers, writes and reads follow one another. A negative L_Data.con fails
// the send like the port's other send failures (AccessPortException).
void sendTelegram(const std::shared_ptr<access::KnxPort>& port, const std::shared_ptr<access::TelegramPacket>& packet)
{
    if (!port)
        throw InvalidAccessPortException(InvalidAccessPortCode);
    port->waitSem();
    try
    {
        access::LinkLayerManagement::send_L_Data_Confirmed(*port, packet);
    }
    catch (...)
    {
        port->setSem();
        throw;
    }
    port->setSem();
}

// Values of up to six bits go into the APCI octet, longer ones behind it.
// Called under the store lock: the value is read from the stored object.
std::shared_ptr<access::TelegramPacket> groupValueTelegram(Frame& frame, const ComObject& object)
{
    const std::vector<unsigned char>& value = object.getData();
    if (object.getObjectSize() >= 0 && object.getObjectSize() <= LastShortSizeCode)
    {
        frame.setApciData(value.empty() ? 0 : value[0]);
        frame.setData(std::vector<unsigned char>());
    }
    else
    {
        frame.setApciData(0);
        frame.setData(value);
    }
    return std::make_shared<access::TelegramPacket>(frame);
}

void sendGroupValue(const std::shared_ptr<access::KnxPort>& port, Frame& frame, const ComObject& object)
{
    sendTelegram(port, groupValueTelegram(frame, object));
}

// Sends for a caller's operation without the store lock (an outer call on
// this thread may still hold it): the signal thread takes received
// telegrams in meanwhile, and other callers reach the store, instead of
// waiting out this send's confirmation. The lock is released only here,
// where no store object is in use. The ticket, drawn under the lock, keeps
// the callers' sends in the order of their stores; the turn passes on before
// the lock is taken again, so no thread waits for the store lock while it
// holds the turn or the send semaphore. Under an outer hold of the lock the
// wait for the turn ends all the same: the earlier tickets pass without it.
void sendUnlocked(std::unique_lock<std::recursive_mutex>& lock, SendTurnstile& turnstile,
                  std::shared_ptr<access::KnxPort> port, const std::shared_ptr<access::TelegramPacket>& packet)
{
    std::optional<SendTurnstile::Ticket> ticket;
    ticket.emplace(turnstile);
    lock.unlock();
    try
    {
        ticket->waitForTurn();
        sendTelegram(port, packet);
    }
    catch (...)
    {
        ticket.reset();
        lock.lock();
        throw;
    }
    ticket.reset();
    lock.lock();
}

std::vector<unsigned char> getGroupData(const Frame& frame)
{
    if (frame.isCompressedData())
        return std::vector<unsigned char>(1, frame.getApciData());
    return frame.getData();
}

// Every object associated with a group address of the telegram's
// destination that accepts the telegram's sender, in store order; an object
// reached through two group addresses is listed twice.
void getAssociatedComObjects(ObjectStore& store, const Frame& frame, ComObjectList& objects)
{
    GroupAddressList groupAddresses;
    store.getGroupAddresses(frame.getDestAddress(), groupAddresses);
    bool senderRead = false;
    std::vector<unsigned char> sender;
    for (const GroupAddressPtr& groupAddress : groupAddresses)
    {
        if (!groupAddress->getSerialNumber().empty())
        {
            if (!senderRead)
            {
                knx::cemi::extractRfAddress(frame, sender);
                senderRead = true;
            }
            if (sender != groupAddress->getSerialNumber())
                continue;
        }
        AssociationList associations;
        store.getGroupAddressAssociations(groupAddress, associations);
        for (const Association& association : associations)
            objects.push_back(association.getComObject());
    }
}

// A group telegram: an L_Data.ind of one of the three group services to a
// group address, carrying unnumbered data. Frames to an individual address
// and transport-layer frames without an APCI are not group telegrams.
bool isGroupTelegram(const Frame& frame)
{
    if (frame.getMessageCode() != knx::cemi::MessageCode::L_Data_Ind || !frame.isValid())
        return false;
    if (frame.getAddressType() != knx::AddressType::GroupAddress)
        return false;
    if (frame.getLength() < 1 || (frame.getTpci() & TpciControlOrNumbered) != 0)
        return false;
    const unsigned short apci = frame.getApci();
    return apci == knx::apci::GroupValue_Read || apci == knx::apci::GroupValue_Response
        || apci == knx::apci::GroupValue_Write;
}

// Sets the read's event when a group-value response lists its object.
void readFromBusWaitResponse(const ComObjectList& objects, int code, Poco::Event& answered, int number)
{
    if (code != ObjectServerEvents::GroupValueResponse_Ind)
        return;
    for (const ComObjectPtr& object : objects)
    {
        if (object && object->getNumber() == number)
        {
            answered.set();
            return;
        }
    }
}

} // namespace

void ObjectServer::connectPacketSignals()
{
    receiveConnection.disconnect();
    if (!port)
        return;
    receiveConnection = port->getPacketSignalRx().connect([this](std::shared_ptr<connector::AbstractPacket> packet) {
        utility::CallGate::Pass pass(receiveGate);
        if (pass)
            onPacket(packet);
    });
}

void ObjectServer::onPacket(const std::shared_ptr<connector::AbstractPacket>& packet)
{
    // Runs on the signal thread: nothing may escape.
    try
    {
        std::shared_ptr<access::TelegramPacket> telegram = access::TelegramPacket::convert(packet, false);
        if (telegram)
            onTelegramPacket(telegram);
    }
    catch (const Poco::Exception& e)
    {
        log::error(LoggerName, "onPacket %s", e.displayText());
    }
    catch (const std::exception& e)
    {
        log::error(LoggerName, "onPacket %s", std::string(e.what()));
    }
    catch (...)
    {
        log::error(LoggerName, "onPacket %s", std::string("unknown exception"));
    }
}

void ObjectServer::onTelegramPacket(const std::shared_ptr<access::TelegramPacket>& packet)
{
    Frame frame;
    try
    {
        frame.read(packet->getBuffer());
    }
    catch (const Poco::Exception&)
    {
        return;  // not a complete cEMI frame
    }
    if (!isGroupTelegram(frame))
        return;

    StoreLock lock(storeLock);
    std::shared_ptr<ObjectStore> objects = getObjectStore();
    ComObjectList associated;
    getAssociatedComObjects(*objects, frame, associated);

    const unsigned short apci = frame.getApci();
    if (apci == knx::apci::GroupValue_Read)
    {
        ComObjectPtr answering;
        for (const ComObjectPtr& object : associated)
        {
            if (!takesPartIn(*object, object->getReadFlag()))
                continue;
            try
            {
                Frame response;
                prepareGroupFrame(response, knx::apci::GroupValue_Response, frame.getDestAddress(), *object);
                sendGroupValue(port, response, *object);
                answering = object;
                break;
            }
            catch (const Poco::Exception& e)
            {
                log::warning(LoggerName, "onGroupValueRead_Ind %s", e.displayText());
            }
        }
        notify(answering, ObjectServerEvents::GroupValueRead_Ind);
        return;
    }

    const bool isWrite = apci == knx::apci::GroupValue_Write;
    const std::vector<unsigned char> value = getGroupData(frame);
    ComObjectList taken;
    for (const ComObjectPtr& object : associated)
    {
        const bool accepts = isWrite ? takesPartIn(*object, object->getWriteFlag())
                                     : takesPartIn(*object, object->getUpdateFlag())
                                           && isCommunicationFlagEnabled(object->getWriteFlag());
        if (!accepts)
            continue;
        try
        {
            object->setData(value);
            taken.push_back(object);
        }
        catch (const Poco::Exception& e)
        {
            log::warning(LoggerName, isWrite ? "onGroupValueWrite_Ind %s" : "onGroupValueResponse_Ind %s",
                         e.displayText());
        }
    }
    notifyModified(taken);
    if (!taken.empty())
        notify(taken, isWrite ? ObjectServerEvents::GroupValueWrite_Ind : ObjectServerEvents::GroupValueResponse_Ind);
}

ComObjectPtr ObjectServer::writeToBus(int number, const std::vector<unsigned char>& data, bool force)
{
    StoreLock lock(storeLock);
    std::shared_ptr<ObjectStore> objects = getObjectStore();
    bool changed;
    ComObjectPtr object = storeValue(*objects, number, data, changed);
    if (!changed && !force)
        return snapshot(object);
    if (!takesPartIn(*object, object->getTransmitFlag()))
        return snapshot(object);

    Frame frame;
    prepareGroupFrame(frame, knx::apci::GroupValue_Write, getSendAddress(*objects, *object)->getAddress(), *object);
    sendUnlocked(lock, sendTurnstile, port, groupValueTelegram(frame, *object));
    notify(object, ObjectServerEvents::GroupValueWrite_Con);
    return snapshot(object);
}

ComObjectPtr ObjectServer::readFromBus(int number)
{
    StoreLock lock(storeLock);
    std::shared_ptr<ObjectStore> objects = getObjectStore();
    ComObjectPtr object = objects->readComObject(number, true);
    if (!takesPartIn(*object, object->getTransmitFlag()))
        return snapshot(object);

    // Listening before the request goes out, so an early answer is not lost.
    // The event is shared with the slot, which may outlive this call by an
    // emission already under way on another thread.
    auto answered = std::make_shared<Poco::Event>(true);
    boost::signals2::scoped_connection listening =
        eventSignal.connect([answered, number](const ComObjectList& list, int code) {
            readFromBusWaitResponse(list, code, *answered, number);
        });

    Frame frame;
    prepareGroupFrame(frame, knx::apci::GroupValue_Read, getSendAddress(*objects, *object)->getAddress(), *object);
    const std::shared_ptr<access::TelegramPacket> request = std::make_shared<access::TelegramPacket>(frame);
    if (port && port->isTxThreadRunning())
    {
        // The answer can only come once the request is on the line, after the
        // thread's pause: the wait below starts then. A read stores nothing,
        // so it takes no send turn, and it waits without the send semaphore,
        // so the callers and answers after it are not held for the pause.
        lock.unlock();
        try
        {
            access::LinkLayerManagement::send_L_Data_Confirmed(*port, request, 0, [this] { return closed.load(); });
        }
        catch (...)
        {
            lock.lock();
            throw;
        }
        lock.lock();
    }
    else
    {
        sendUnlocked(lock, sendTurnstile, port, request);
    }

    // The signal thread needs the store lock to take the answer in. When an
    // outer call on this thread still holds it (a listener), the answer can
    // only come in after the wait.
    lock.unlock();
    const bool wasAnswered = answered->tryWait(ReadResponseTimeoutMs);
    lock.lock();

    if (wasAnswered)
    {
        object = getObjectStore()->readComObject(number, true);
        notify(object, ObjectServerEvents::GroupValueRead_Con);
    }
    return snapshot(object);
}

void ObjectServer::close()
{
    closed = true;
}

void ObjectServer::readOnInit(int pauseMs)
{
    // The numbers are taken under the lock: the listed objects are the
    // stored ones, which other threads change under it.
    std::vector<int> numbers;
    {
        StoreLock lock(storeLock);
        ComObjectList all;
        getObjectStore()->getComObjects(all);
        for (const ComObjectPtr& listed : all)
            numbers.push_back(listed->getNumber());
    }
    for (const int number : numbers)
    {
        bool due;
        {
            StoreLock lock(storeLock);
            ComObjectPtr object = getObjectStore()->readComObject(number, true);
            due = isCommunicationFlagEnabled(object->getReadOnInitFlag()) && object->getData().empty();
        }
        if (!due)
            continue;
        readFromBus(number);
        if (pauseMs > 0)
            Poco::Thread::sleep(pauseMs);
    }
}

} // namespace objectserver
} // namespace zadode
