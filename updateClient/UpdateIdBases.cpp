#include "updateClient/UpdateIdBases.h"

#include <mutex>
#include <set>

namespace {

const unsigned int BaseMask = 0xFFFFFF00U;
const unsigned int BaseStep = 0x100U;

std::mutex& basesMutex()
{
    static std::mutex m;
    return m;
}

std::set<unsigned int>& basesInUse()
{
    static std::set<unsigned int> bases;
    return bases;
}

} // namespace

unsigned int UpdateIdBases::claim(unsigned int wanted)
{
    std::lock_guard<std::mutex> lock(basesMutex());
    std::set<unsigned int>& inUse = basesInUse();
    unsigned int base = wanted & BaseMask;
    // Ends: far fewer processes live than there are bases.
    while (inUse.count(base) != 0)
        base += BaseStep;
    inUse.insert(base);
    return base;
}

void UpdateIdBases::release(unsigned int base)
{
    std::lock_guard<std::mutex> lock(basesMutex());
    basesInUse().erase(base & BaseMask);
}
