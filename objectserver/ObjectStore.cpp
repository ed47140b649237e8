/*
 * Each public operation works through the Impl methods of a concrete store, where a null pointer
 * or false from a lookup means that nothing was found. The two validate methods turn a null into a
 * logged not-found exception, while removing an unknown object or group address is quietly
 * accepted. Operations that take a number or id for an association first resolve it to the stored
 * pointer and hand that on. List results go into containers the caller supplies.
 */
#include "objectserver/ObjectStore.h"

#include "objectserver/Log.h"
#include "objectserver/ObjectServerException.h"

#include <algorithm>

namespace zadode {
namespace objectserver {

namespace {

const char* const LoggerName = "zadode.objectserver.ObjectStore";

} // namespace

// Throws only for a null pointer; the number serves the log text alone, so callers can pass on a
// lookup result unchecked.
void ObjectStore::validateComObject(int number, const ComObjectPtr& object)
{
    if (!object)
    {
        log::warning(LoggerName, "ComObject [%d] was not found in the ObjectStore", number);
        throw ComObjectNotFoundException(ComObjectNotFoundCode);
    }
}

void ObjectStore::validateGroupAddress(const std::string& id, const GroupAddressPtr& groupAddress)
{
    if (!groupAddress)
    {
        log::warning(LoggerName, "GroupAddress [%s] was not found in the ObjectStore", id);
        throw GroupAddressNotFoundException(GroupAddressNotFoundCode);
    }
}

void ObjectStore::addComObject(const ComObject& object)
{
    if (readComObjectImpl(object.getNumber()))
    {
        log::warning(LoggerName, "ComObject [%d] is already in the ObjectStore", object.getNumber());
        throw ComObjectExistsException(ComObjectExistsCode);
    }
    addComObjectImpl(object);
}

ComObjectPtr ObjectStore::updateComObject(const ComObject& object)
{
    ComObjectPtr stored = updateComObjectImpl(object);
    // A null result is taken to mean that no object has this number; validateComObject then
    // throws, so the return below is reached only with an object.
    if (!stored)
        validateComObject(object.getNumber(), stored);
    return stored;
}

ComObjectPtr ObjectStore::removeComObject(int number)
{
    ComObjectPtr stored = readComObjectImpl(number);
    if (!stored)
        return stored;
    // Associations go before the object they refer to, so none is left pointing at a removed
    // object. The shared pointer keeps the object alive for the caller after the store drops it.
    removeAssociationsImpl(*stored);
    removeComObjectImpl(*stored);
    return stored;
}

ComObjectPtr ObjectStore::readComObject(int number, bool mustExist)
{
    ComObjectPtr stored = readComObjectImpl(number);
    if (mustExist)
        validateComObject(number, stored);
    return stored;
}

void ObjectStore::writeComObject(const ComObject& object)
{
    // This Impl method reports a missing object by false, so an empty pointer is passed to force
    // the not-found exception.
    if (!writeComObjectImpl(object))
        validateComObject(object.getNumber(), ComObjectPtr());
}

void ObjectStore::getComObjects(ComObjectList& objects)
{
    getComObjectsImpl(objects);
}

void ObjectStore::addGroupAddress(const GroupAddress& groupAddress)
{
    if (getGroupAddressImpl(groupAddress.getId()))
    {
        log::warning(LoggerName, "GroupAddress [%s] is already in the ObjectStore", groupAddress.getId());
        throw GroupAddressExistsException(GroupAddressExistsCode);
    }
    addGroupAddressImpl(groupAddress);
}

void ObjectStore::removeGroupAddress(const std::string& id)
{
    GroupAddressPtr stored = getGroupAddressImpl(id);
    if (!stored)
        return;
    AssociationList associations;
    getGroupAddressAssociationsImpl(stored, associations);
    // An address still in use is refused rather than taken away from its objects; the associations
    // must be removed first.
    if (!associations.empty())
    {
        log::error(LoggerName, "Can't remove Group Address [%s]. Associations exist", id);
        throw AssociationExistsException(AssociationExistsCode);
    }
    removeGroupAddressImpl(*stored);
}

GroupAddressPtr ObjectStore::getGroupAddress(const std::string& id, bool mustExist)
{
    GroupAddressPtr stored = getGroupAddressImpl(id);
    if (mustExist)
        validateGroupAddress(id, stored);
    return stored;
}

void ObjectStore::getGroupAddresses(GroupAddressList& groupAddresses)
{
    getGroupAddressesImpl(groupAddresses);
}

void ObjectStore::getGroupAddresses(unsigned short address, GroupAddressList& groupAddresses)
{
    getGroupAddressesImpl(address, groupAddresses);
}

ComObjectPtr ObjectStore::setAssociations(int number, const std::string& sendId,
                                          const std::vector<std::string>& receiveIds)
{
    ComObjectPtr object = readComObjectImpl(number);
    validateComObject(number, object);
    GroupAddressPtr sendGroupAddress = getGroupAddressImpl(sendId);
    validateGroupAddress(sendId, sendGroupAddress);
    GroupAddressList receiveGroupAddresses;
    receiveGroupAddresses.reserve(receiveIds.size());
    // One unknown id throws here, before anything has changed, so the object keeps its previous
    // associations. An empty list is accepted and leaves only the send address to set.
    for (const std::string& id : receiveIds)
    {
        GroupAddressPtr receiveGroupAddress = getGroupAddressImpl(id);
        validateGroupAddress(id, receiveGroupAddress);
        receiveGroupAddresses.push_back(receiveGroupAddress);
    }
    removeAssociationsImpl(*object);
    setAssociationsImpl(*object, *sendGroupAddress, receiveGroupAddresses);
    return object;
}

ComObjectPtr ObjectStore::getAssociations(int number, std::string& sendId, std::vector<std::string>& receiveIds)
{
    ComObjectPtr object = readComObjectImpl(number);
    validateComObject(number, object);

    Association sendAssociation;
    // Without a send association, sendId keeps the value the caller passed in.
    if (getComObjectSendAssociationImpl(object, sendAssociation))
        sendId = sendAssociation.getGroupAddress()->getId();

    AssociationList associations;
    getComObjectReceiveAssociationImpl(object, associations);
    // The first entry is the send association.
    for (std::size_t i = 1; i < associations.size(); ++i)
        receiveIds.push_back(associations[i].getGroupAddress()->getId());
    // Sorts the whole vector, including ids the caller had in it before. With send address A and
    // further addresses C and B, an empty vector ends up as B, C.
    std::sort(receiveIds.begin(), receiveIds.end());
    return object;
}

ComObjectPtr ObjectStore::removeAssociations(int number)
{
    ComObjectPtr object = readComObjectImpl(number);
    validateComObject(number, object);
    removeAssociationsImpl(*object);
    return object;
}

ComObjectPtr ObjectStore::getComObjectSendAssociation(int number, Association& association)
{
    ComObjectPtr object = readComObjectImpl(number);
    validateComObject(number, object);
    if (!getComObjectSendAssociationImpl(object, association))
    {
        log::warning(LoggerName, "There are no Group Address Associations for ComObject [%d]", number);
        throw AssociationNotFoundException(AssociationNotFoundCode);
    }
    return object;
}

ComObjectPtr ObjectStore::getComObjectReceiveAssociation(int number, AssociationList& associations)
{
    ComObjectPtr object = readComObjectImpl(number);
    validateComObject(number, object);
    // No check for an empty result follows, unlike in getComObjectSendAssociation.
    getComObjectReceiveAssociationImpl(object, associations);
    return object;
}

void ObjectStore::getGroupAddressAssociations(const GroupAddressPtr& groupAddress, AssociationList& associations)
{
    // This check refuses only null; a null has no id to log, hence the question mark.
    validateGroupAddress("?", groupAddress);
    getGroupAddressAssociationsImpl(groupAddress, associations);
}

void ObjectStore::clear()
{
    clearImpl();
}

} // namespace objectserver
} // namespace zadode
