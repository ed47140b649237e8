/*
 * Compares two links by the numbers of their ends, not by pointer, so separate copies match; a
 * default-constructed association is unequal even to itself.
 */
#include "objectserver/Association.h"

namespace zadode {
namespace objectserver {

bool Association::operator==(const Association& other) const
{
    if (!comObject || !groupAddress || !other.comObject || !other.groupAddress)
        return false;
    return comObject->getNumber() == other.comObject->getNumber()
        && groupAddress->getConnectionNumber() == other.groupAddress->getConnectionNumber();
}

} // namespace objectserver
} // namespace zadode
