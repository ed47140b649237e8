// The Update ID bases handed out to the library's update processes: none
// twice, also after its process has ended, along the circle the clock's
// base wraps on.
#include "updateClient/UpdateIdBases.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(UpdateIdBases, EachBaseLiesPastTheOneHandedOutBefore)
{
    // Relative to wherever earlier processes of this binary left the mark.
    const unsigned int m = UpdateIdBases::claim(0);
    const struct {
        const char* name;
        unsigned int wanted;
        unsigned int expected;
    } cases[] = {
        {"the same second again", m, m + 0x100},
        {"a clock that went back", m - 0x1000, m + 0x200},
        {"the clock ahead of the mark", m + 0x10000, m + 0x10000},
        {"the selector octet is ignored", m + 0x20055, m + 0x20000},
        {"the clock one step ahead of the mark", m + 0x20100, m + 0x20100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateIdBases::claim(c.wanted), c.expected) << c.name;
}

TEST(UpdateIdBases, TheMarkWrapsAsTheClocksBaseDoes)
{
    // Walk the mark along the circle to just before its end.
    unsigned int mark = UpdateIdBases::claim(0);
    while (static_cast<std::int32_t>(0xFFFFFF00U - mark) <= 0)
        mark = UpdateIdBases::claim(mark + 0x40000000U);
    ASSERT_EQ(UpdateIdBases::claim(0xFFFFFF00U), 0xFFFFFF00U);
    const struct {
        const char* name;
        unsigned int wanted;
        unsigned int expected;
    } cases[] = {
        {"the last base again wraps to 0", 0xFFFFFF00U, 0x00000000U},
        {"a base before the wrap is behind the mark", 0xFFFFFE00U, 0x00000100U},
        {"the clock past the wrap", 0x00005000U, 0x00005000U},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateIdBases::claim(c.wanted), c.expected) << c.name;
}

} // namespace
