/*
 * Carries out the server's store operations one at a time and tells the listeners what changed. An
 * operation takes storeLock, fetches the store through getObjectStore, which locks again and
 * throws when there is none, makes its change and passes the affected objects to notify. The mutex
 * has to be recursive for these nested calls. Failures of the store leave an operation before its
 * event is raised, so an event follows only a change that went through.
 */
#include "objectserver/ObjectServer.h"

#include "objectserver/Log.h"
#include "objectserver/ObjectServerException.h"

namespace zadode {
namespace objectserver {

namespace {

const char* const LoggerName = "knx.objectserver.ObjectServer";

} // namespace

ObjectServer::ObjectServer(const std::shared_ptr<ObjectStore>& store, const std::shared_ptr<access::KnxPort>& port)
    : store(store), port(port)
{
    connectPacketSignals();
}

ObjectServer::ObjectServer() = default;

ObjectServer::~ObjectServer()
{
    // The order matters: disconnecting stops new packets, the gate waits for one in progress, and
    // only then are the listeners, port and store released. The store lock is not taken here,
    // because a telegram in progress may need it to finish.
    receiveConnection.disconnect();
    // A telegram may still be in hand on the signal thread.
    receiveGate.closeAndWait();
    eventSignal.disconnect_all_slots();
    port.reset();
    store.reset();
}

void ObjectServer::setObjectStore(const std::shared_ptr<ObjectStore>& newStore)
{
    StoreLock lock(storeLock);
    store = newStore;
}

std::shared_ptr<ObjectStore> ObjectServer::getObjectStore()
{
    StoreLock lock(storeLock);
    if (!store)
        throw InvalidObjectStoreException(InvalidObjectStoreCode);
    return store;
}

void ObjectServer::setAccessPort(const std::shared_ptr<access::KnxPort>& newPort)
{
    StoreLock lock(storeLock);
    // Assigned before the call below, which subscribes to whatever port the member holds at that
    // moment.
    port = newPort;
    connectPacketSignals();
}

std::shared_ptr<access::KnxPort> ObjectServer::getAccessPort()
{
    StoreLock lock(storeLock);
    if (!port)
        throw InvalidAccessPortException(InvalidAccessPortCode);
    return port;
}

void ObjectServer::addComObject(const ComObject& object)
{
    StoreLock lock(storeLock);
    std::shared_ptr<ObjectStore> objects = getObjectStore();
    objects->addComObject(object);
    // Reads the object back so that listeners get the store's object and not the caller's
    // argument.
    notify(objects->readComObject(object.getNumber(), true), ObjectServerEvents::Added);
}

void ObjectServer::updateComObject(const ComObject& object)
{
    StoreLock lock(storeLock);
    notify(getObjectStore()->updateComObject(object), ObjectServerEvents::Modified);
}

void ObjectServer::removeComObject(int number)
{
    StoreLock lock(storeLock);
    notify(getObjectStore()->removeComObject(number), ObjectServerEvents::Removed);
}

ComObjectPtr ObjectServer::getData(int number)
{
    StoreLock lock(storeLock);
    return snapshot(getObjectStore()->readComObject(number, true));
}

ComObjectPtr ObjectServer::snapshot(const ComObjectPtr& stored)
{
    return stored ? std::make_shared<ComObject>(*stored) : stored;
}

ComObjectPtr ObjectServer::storeValue(ObjectStore& objects, int number, const std::vector<unsigned char>& data,
                                      bool& changed)
{
    ComObjectPtr object = objects.readComObject(number, true);
    // A value whose length does not fit the size code throws here, before the write-back and the
    // event.
    changed = object->setData(data);
    if (changed)
    {
        // Written back before the event, so a listener that queries the server finds the new
        // value.
        objects.writeComObject(*object);
        notify(object, ObjectServerEvents::Modified);
    }
    return object;
}

ComObjectPtr ObjectServer::setData(int number, const std::vector<unsigned char>& data)
{
    StoreLock lock(storeLock);
    // Left unset because storeValue fills it before returning; this caller ignores it.
    bool changed;
    return snapshot(storeValue(*getObjectStore(), number, data, changed));
}

void ObjectServer::addGroupAddress(const std::string& id, unsigned short address, const std::string& name)
{
    // The empty serial number leaves the address open to telegrams from any sender.
    addGroupAddress(id, address, name, std::vector<unsigned char>());
}

void ObjectServer::addGroupAddress(const std::string& id, unsigned short address, const std::string& name,
                                   const std::vector<unsigned char>& serialNumber)
{
    StoreLock lock(storeLock);
    std::shared_ptr<ObjectStore> objects = getObjectStore();
    // Draws the next connection number, which is used up even when the
    // store refuses the id.
    GroupAddress groupAddress;
    groupAddress.setId(id);
    groupAddress.setAddress(address);
    groupAddress.setName(name);
    if (!serialNumber.empty())
        groupAddress.setSerialNumber(serialNumber);
    objects->addGroupAddress(groupAddress);
}

void ObjectServer::removeGroupAddress(const std::string& id)
{
    StoreLock lock(storeLock);
    getObjectStore()->removeGroupAddress(id);
}

void ObjectServer::setAssociations(int number, const std::string& sendId, const std::vector<std::string>& receiveIds)
{
    StoreLock lock(storeLock);
    notify(getObjectStore()->setAssociations(number, sendId, receiveIds), ObjectServerEvents::Association);
}

void ObjectServer::getAssociations(int number, std::string& sendId, std::vector<std::string>& receiveIds)
{
    StoreLock lock(storeLock);
    getObjectStore()->getAssociations(number, sendId, receiveIds);
}

void ObjectServer::removeAssociations(int number)
{
    StoreLock lock(storeLock);
    notify(getObjectStore()->removeAssociations(number), ObjectServerEvents::Association);
}

void ObjectServer::clear()
{
    StoreLock lock(storeLock);
    getObjectStore()->clear();
    // Goes to the list overload, which delivers an empty list too; the code alone tells listeners
    // what happened.
    notify(ComObjectList(), ObjectServerEvents::Cleared);
}

void ObjectServer::notify(const ComObjectList& objects, int code)
{
    // Listeners run under the store lock (held by every caller): the events
    // of one change reach every listener before the next change is made.
    try
    {
        // A Poco exception from a listener ends this delivery, so listeners after it miss the
        // event, but the change already made stands and the caller sees no error. Exceptions of
        // other types pass on to the caller.
        eventSignal(objects, code);
    }
    catch (const Poco::Exception& e)
    {
        log::warning(LoggerName, "notify %s", e.displayText());
    }
}

void ObjectServer::notify(const ComObjectPtr& object, int code)
{
    // An empty pointer raises no event.
    if (object)
        notify(ComObjectList(1, object), code);
}

void ObjectServer::notifyModified(const ComObjectList& objects)
{
    StoreLock lock(storeLock);
    // Collects the marked objects so that listeners get one event after all write-backs: three
    // objects with two marked give a single event with two entries, and none marked gives no
    // event.
    ComObjectList modified;
    for (const ComObjectPtr& object : objects)
    {
        if (object->isDataModified())
        {
            getObjectStore()->writeComObject(*object);
            modified.push_back(object);
        }
    }
    if (!modified.empty())
        notify(modified, ObjectServerEvents::Modified);
}

} // namespace objectserver
} // namespace zadode
