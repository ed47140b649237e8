/*
 * Numbers group addresses from one atomic counter shared by the process. Of the constructors only
 * the default one draws a number; copying and assigning take over the source's number, so a copy
 * keeps its identity.
 */
#include "objectserver/GroupAddress.h"

#include <atomic>

namespace zadode {
namespace objectserver {

namespace {
std::atomic<int> lastConnectionNumber{0};
}

int GroupAddress::getNextConnectionNumber()
{
    return ++lastConnectionNumber;
}

GroupAddress::GroupAddress()
    : connectionNumber(getNextConnectionNumber())
{
}

GroupAddress::GroupAddress(int number)
    : connectionNumber(number)
{
}

GroupAddress& GroupAddress::operator=(const GroupAddress& other)
{
    if (this != &other)
    {
        connectionNumber = other.connectionNumber;
        id = other.id;
        address = other.address;
        name = other.name;
        serialNumber = other.serialNumber;
    }
    return *this;
}

} // namespace objectserver
} // namespace zadode
