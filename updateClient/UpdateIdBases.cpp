#include "updateClient/UpdateIdBases.h"

#include <cstdint>
#include <mutex>

namespace {

const unsigned int BaseMask = 0xFFFFFF00U;
const unsigned int BaseStep = 0x100U;

std::mutex basesMutex;
bool anyHandedOut = false;
unsigned int lastHandedOut = 0;

// True when `base` lies past `mark` on the circle of bases (less than half
// the circle ahead of it).
bool isPast(unsigned int base, unsigned int mark)
{
    return static_cast<std::int32_t>(base - mark) > 0;
}

} // namespace

unsigned int UpdateIdBases::claim(unsigned int wanted)
{
    std::lock_guard<std::mutex> lock(basesMutex);
    unsigned int base = wanted & BaseMask;
    if (anyHandedOut && !isPast(base, lastHandedOut))
        base = lastHandedOut + BaseStep;
    anyHandedOut = true;
    lastHandedOut = base;
    return base;
}
