#pragma once
// The store of group objects, group addresses and their associations. The
// public operations check their arguments against the content (every check
// before the first change), log and raise the object server's exceptions;
// storing itself is left to the Impl operations of a concrete store.
//
// Not thread-safe: its user serialises every call, and every use of an object
// it hands out, under one lock.

#include "objectserver/Association.h"
#include "objectserver/ComObject.h"
#include "objectserver/GroupAddress.h"

#include <memory>
#include <string>
#include <vector>

namespace zadode {
namespace objectserver {

typedef std::shared_ptr<ComObject> ComObjectPtr;
typedef std::vector<ComObjectPtr> ComObjectList;
typedef std::shared_ptr<GroupAddress> GroupAddressPtr;
typedef std::vector<GroupAddressPtr> GroupAddressList;
typedef std::vector<Association> AssociationList;

class ObjectStore
{
public:
    ObjectStore() = default;
    virtual ~ObjectStore() = default;
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // Group objects, known by their number. Pointers handed out refer to the
    // stored objects themselves.
    void addComObject(const ComObject& object);
    ComObjectPtr updateComObject(const ComObject& object);
    ComObjectPtr removeComObject(int number);
    ComObjectPtr readComObject(int number, bool mustExist);
    void writeComObject(const ComObject& object);
    void getComObjects(ComObjectList& objects);

    // Group addresses, known by their id (case-sensitive).
    void addGroupAddress(const GroupAddress& groupAddress);
    void removeGroupAddress(const std::string& id);
    GroupAddressPtr getGroupAddress(const std::string& id, bool mustExist);
    void getGroupAddresses(GroupAddressList& groupAddresses);
    void getGroupAddresses(unsigned short address, GroupAddressList& groupAddresses);

    // Associations: one send group address per object, which also counts as
    // one of its listening addresses, and any number of further ones.
    ComObjectPtr setAssociations(int number, const std::string& sendId, const std::vector<std::string>& receiveIds);
    ComObjectPtr getAssociations(int number, std::string& sendId, std::vector<std::string>& receiveIds);
    ComObjectPtr removeAssociations(int number);
    ComObjectPtr getComObjectSendAssociation(int number, Association& association);
    ComObjectPtr getComObjectReceiveAssociation(int number, AssociationList& associations);
    void getGroupAddressAssociations(const GroupAddressPtr& groupAddress, AssociationList& associations);

    void clear();

protected:
    virtual void addComObjectImpl(const ComObject& object) = 0;
    virtual ComObjectPtr updateComObjectImpl(const ComObject& object) = 0;
    virtual void removeComObjectImpl(ComObject& object) = 0;
    virtual void getComObjectsImpl(ComObjectList& objects) = 0;
    virtual ComObjectPtr readComObjectImpl(int number) = 0;
    virtual bool writeComObjectImpl(const ComObject& object) = 0;
    virtual void addGroupAddressImpl(const GroupAddress& groupAddress) = 0;
    virtual void removeGroupAddressImpl(const GroupAddress& groupAddress) = 0;
    virtual GroupAddressPtr getGroupAddressImpl(const std::string& id) = 0;
    virtual void getGroupAddressesImpl(GroupAddressList& groupAddresses) = 0;
    virtual void getGroupAddressesImpl(unsigned short address, GroupAddressList& groupAddresses) = 0;
    virtual void setAssociationsImpl(const ComObject& object, const GroupAddress& sendGroupAddress,
                                     const GroupAddressList& receiveGroupAddresses) = 0;
    virtual void removeAssociationsImpl(const ComObject& object) = 0;
    virtual bool getComObjectSendAssociationImpl(const ComObjectPtr& object, Association& association) = 0;
    virtual void getComObjectReceiveAssociationImpl(const ComObjectPtr& object, AssociationList& associations) = 0;
    virtual void getGroupAddressAssociationsImpl(const GroupAddressPtr& groupAddress, AssociationList& associations) = 0;
    virtual void clearImpl() = 0;

private:
    void validateComObject(int number, const ComObjectPtr& object);
    void validateGroupAddress(const std::string& id, const GroupAddressPtr& groupAddress);
};

} // namespace objectserver
} // namespace zadode
