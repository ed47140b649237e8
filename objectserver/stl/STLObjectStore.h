#pragma once
// The in-memory object store: five ordered tables, nothing persisted.
// Lookups by number, connection number and 16-bit address are logarithmic;
// lookup by id and the walks over an object's associations are linear.

#include "objectserver/ObjectStore.h"

#include <map>

namespace zadode {
namespace objectserver {

class STLObjectStore : public ObjectStore
{
public:
    STLObjectStore() = default;
    ~STLObjectStore() override = default;

protected:
    void addComObjectImpl(const ComObject& object) override;
    ComObjectPtr updateComObjectImpl(const ComObject& object) override;
    void removeComObjectImpl(ComObject& object) override;
    void getComObjectsImpl(ComObjectList& objects) override;
    ComObjectPtr readComObjectImpl(int number) override;
    bool writeComObjectImpl(const ComObject& object) override;
    void addGroupAddressImpl(const GroupAddress& groupAddress) override;
    void removeGroupAddressImpl(const GroupAddress& groupAddress) override;
    GroupAddressPtr getGroupAddressImpl(const std::string& id) override;
    void getGroupAddressesImpl(GroupAddressList& groupAddresses) override;
    void getGroupAddressesImpl(unsigned short address, GroupAddressList& groupAddresses) override;
    void setAssociationsImpl(const ComObject& object, const GroupAddress& sendGroupAddress,
                             const GroupAddressList& receiveGroupAddresses) override;
    void removeAssociationsImpl(const ComObject& object) override;
    bool getComObjectSendAssociationImpl(const ComObjectPtr& object, Association& association) override;
    void getComObjectReceiveAssociationImpl(const ComObjectPtr& object, AssociationList& associations) override;
    void getGroupAddressAssociationsImpl(const GroupAddressPtr& groupAddress, AssociationList& associations) override;
    void clearImpl() override;

private:
    // Copies every field of source over the stored object, unless they are
    // one and the same.
    static void assign(ComObject& stored, const ComObject& source);

    std::map<int, ComObjectPtr> comObjectMap;             // number -> object
    std::map<int, GroupAddressPtr> groupAddressMap;       // connection number -> group address
    std::multimap<int, int> addressMap;                   // 16-bit address -> connection numbers
    std::map<int, int> sendAssociationMap;                // number -> connection number
    std::multimap<int, int> receiveAssociationMap;        // connection number -> numbers
};

} // namespace objectserver
} // namespace zadode
