/*
 * Holds objects and group addresses behind shared pointers and the links between them as bare
 * pairs of numbers. Removing an object or group address leaves its links in place, so the
 * association reads look up the far end again and pass over one that is gone. Reads hand out the
 * stored pointers themselves, and updates write into the same objects, so earlier readers see the
 * change. The two tables of group addresses must change together, as must the two of associations.
 */
#include "objectserver/stl/STLObjectStore.h"

#include "objectserver/Log.h"

namespace zadode {
namespace objectserver {

namespace {

const char* const LoggerName = "zadode.objectserver.STLObjectStore";

} // namespace

void STLObjectStore::assign(ComObject& stored, const ComObject& source)
{
    // The store hands out its own objects, so a caller may pass one of them straight back.
    if (&stored != &source)
        stored = source;
}

void STLObjectStore::addComObjectImpl(const ComObject& object)
{
    // emplace keeps an existing entry: adding a second object with the same number changes nothing
    // and reports nothing.
    comObjectMap.emplace(object.getNumber(), std::make_shared<ComObject>(object));
}

ComObjectPtr STLObjectStore::updateComObjectImpl(const ComObject& object)
{
    auto it = comObjectMap.find(object.getNumber());
    if (it == comObjectMap.end())
        return ComObjectPtr();
    // Overwritten in place rather than replaced, so pointers handed out earlier stay current. The
    // key stays right because both objects have the same number.
    assign(*it->second, object);
    return it->second;
}

void STLObjectStore::removeComObjectImpl(ComObject& object)
{
    // Only the table entry goes: pointers already handed out keep the object alive, and its links
    // stay until removeAssociationsImpl() is called.
    comObjectMap.erase(object.getNumber());
}

void STLObjectStore::getComObjectsImpl(ComObjectList& objects)
{
    for (const auto& entry : comObjectMap)
        objects.push_back(entry.second);
}

ComObjectPtr STLObjectStore::readComObjectImpl(int number)
{
    auto it = comObjectMap.find(number);
    return it == comObjectMap.end() ? ComObjectPtr() : it->second;
}

bool STLObjectStore::writeComObjectImpl(const ComObject& object)
{
    auto it = comObjectMap.find(object.getNumber());
    if (it == comObjectMap.end())
        return false;
    assign(*it->second, object);
    return true;
}

void STLObjectStore::addGroupAddressImpl(const GroupAddress& groupAddress)
{
    auto inserted = groupAddressMap.emplace(groupAddress.getConnectionNumber(),
                                            std::make_shared<GroupAddress>(groupAddress));
    // The address is indexed only if the connection number was new; otherwise a repeated add would
    // list the same group address twice under its address.
    if (inserted.second)
        addressMap.emplace(groupAddress.getAddress(), groupAddress.getConnectionNumber());
}

void STLObjectStore::removeGroupAddressImpl(const GroupAddress& groupAddress)
{
    groupAddressMap.erase(groupAddress.getConnectionNumber());
    // Several connection numbers can share one address, so only the pair with this connection
    // number may go. The argument must carry the address it was added with, since the pair is
    // looked up by it.
    auto range = addressMap.equal_range(groupAddress.getAddress());
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == groupAddress.getConnectionNumber())
        {
            // erase() invalidates the iterator, so the loop must end here.
            addressMap.erase(it);
            break;
        }
    }
}

GroupAddressPtr STLObjectStore::getGroupAddressImpl(const std::string& id)
{
    // The id is not a key, so this walks the table; if an id occurs twice, the lowest connection
    // number wins.
    for (const auto& entry : groupAddressMap)
    {
        if (entry.second->getId() == id)
            return entry.second;
    }
    return GroupAddressPtr();
}

void STLObjectStore::getGroupAddressesImpl(GroupAddressList& groupAddresses)
{
    for (const auto& entry : groupAddressMap)
        groupAddresses.push_back(entry.second);
}

void STLObjectStore::getGroupAddressesImpl(unsigned short address, GroupAddressList& groupAddresses)
{
    auto range = addressMap.equal_range(static_cast<int>(address));
    for (auto it = range.first; it != range.second; ++it)
    {
        auto found = groupAddressMap.find(it->second);
        if (found != groupAddressMap.end())
            groupAddresses.push_back(found->second);
    }
}

void STLObjectStore::setAssociationsImpl(const ComObject& object, const GroupAddress& sendGroupAddress,
                                         const GroupAddressList& receiveGroupAddresses)
{
    const int number = object.getNumber();
    // A new sending address replaces the old one, but receive pairs add up, so changing an
    // object's links needs removeAssociationsImpl() first.
    sendAssociationMap[number] = sendGroupAddress.getConnectionNumber();
    // The sending address is entered as a receiving one too, so getGroupAddressAssociationsImpl()
    // needs only this table. Object 5 sending on 10 and receiving on 11 gives the pairs (10, 5)
    // and (11, 5).
    receiveAssociationMap.emplace(sendGroupAddress.getConnectionNumber(), number);
    for (const GroupAddressPtr& receive : receiveGroupAddresses)
        receiveAssociationMap.emplace(receive->getConnectionNumber(), number);
}

void STLObjectStore::removeAssociationsImpl(const ComObject& object)
{
    const int number = object.getNumber();
    sendAssociationMap.erase(number);
    // The table is keyed by connection number, so finding an object's pairs takes a full walk;
    // erase() supplies the next valid iterator.
    for (auto it = receiveAssociationMap.begin(); it != receiveAssociationMap.end();)
    {
        if (it->second == number)
            it = receiveAssociationMap.erase(it);
        else
            ++it;
    }
}

bool STLObjectStore::getComObjectSendAssociationImpl(const ComObjectPtr& object, Association& association)
{
    auto send = sendAssociationMap.find(object->getNumber());
    if (send == sendAssociationMap.end())
        return false;
    auto groupAddress = groupAddressMap.find(send->second);
    if (groupAddress == groupAddressMap.end())
        return false;
    association.setComObject(object);
    association.setGroupAddress(groupAddress->second);
    return true;
}

void STLObjectStore::getComObjectReceiveAssociationImpl(const ComObjectPtr& object, AssociationList& associations)
{
    Association sendAssociation;
    // Without a usable sending link nothing is appended, even if the object has receive pairs.
    if (!getComObjectSendAssociationImpl(object, sendAssociation))
    {
        log::warning(LoggerName,
                     "Failed to retrieve the sendAssociation. Aborting getComObjectReceiveAssociationImpl for ComObject %d",
                     object->getNumber());
        return;
    }
    associations.push_back(sendAssociation);

    const int number = object->getNumber();
    for (const auto& entry : receiveAssociationMap)
    {
        if (entry.second != number)
            continue;
        auto groupAddress = groupAddressMap.find(entry.first);
        if (groupAddress == groupAddressMap.end())
            continue;
        Association association;
        association.setComObject(object);
        association.setGroupAddress(groupAddress->second);
        // The sending link is already first in the list, and its own receive pair must not repeat
        // it. Object 5 from the pairs (10, 5) and (11, 5), sending on 10, yields 10 and then 11.
        if (association != sendAssociation)
            associations.push_back(association);
    }
}

void STLObjectStore::getGroupAddressAssociationsImpl(const GroupAddressPtr& groupAddress, AssociationList& associations)
{
    auto range = receiveAssociationMap.equal_range(groupAddress->getConnectionNumber());
    for (auto it = range.first; it != range.second; ++it)
    {
        // A pair may name an object that has since been removed; it is passed over.
        ComObjectPtr object = readComObjectImpl(it->second);
        if (!object)
            continue;
        Association association;
        association.setComObject(object);
        association.setGroupAddress(groupAddress);
        associations.push_back(association);
    }
}

void STLObjectStore::clearImpl()
{
    comObjectMap.clear();
    groupAddressMap.clear();
    addressMap.clear();
    sendAssociationMap.clear();
    receiveAssociationMap.clear();
}

} // namespace objectserver
} // namespace zadode
