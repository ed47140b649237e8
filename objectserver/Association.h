#pragma once
// The link between one group address and one group object.

#include "objectserver/ComObject.h"
#include "objectserver/GroupAddress.h"

#include <memory>

namespace zadode {
namespace objectserver {

class Association
{
public:
    Association() = default;

    std::shared_ptr<ComObject> getComObject() const { return comObject; }
    void setComObject(const std::shared_ptr<ComObject>& value) { comObject = value; }
    std::shared_ptr<GroupAddress> getGroupAddress() const { return groupAddress; }
    void setGroupAddress(const std::shared_ptr<GroupAddress>& value) { groupAddress = value; }

    // Equal when both sides hold both pointers to the same object number and
    // the same connection number; an empty pointer anywhere makes them unequal.
    bool operator==(const Association& other) const;
    bool operator!=(const Association& other) const { return !(*this == other); }

private:
    std::shared_ptr<ComObject> comObject;
    std::shared_ptr<GroupAddress> groupAddress;
};

} // namespace objectserver
} // namespace zadode
