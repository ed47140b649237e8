/*
 * Checks ComObject, GroupAddress and Association as plain value types, with no server or store
 * involved. Most ComObject tests fix a size code, call setData and then look at three results
 * together: the return value or exception, the stored bytes and the modified mark. Default-made
 * GroupAddress objects draw numbers from a counter shared by all instances, so those tests compare
 * drawn numbers with each other instead of with fixed values. Association is compared through the
 * numbers of the two objects it points to.
 */
#include "objectserver/Association.h"
#include "objectserver/ComObject.h"
#include "objectserver/GroupAddress.h"
#include "objectserver/ObjectServerException.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <set>
#include <thread>

using namespace zadode::objectserver;
typedef std::vector<unsigned char> Bytes;

namespace {

// Sets nothing but the size code, so the value starts empty and the first accepted setData counts
// as a change.
ComObject objectOfSize(int sizeCode)
{
    ComObject object;
    object.setObjectSize(sizeCode);
    return object;
}

} // namespace

// A copy takes over the modified mark and the time stamp along with the value, so the copy of a
// changed object counts as changed too.
TEST(ComObject, DefaultsAndCopy)
{
    ComObject object;
    EXPECT_EQ(0, object.getNumber());
    EXPECT_EQ(0, object.getObjectSize());
    EXPECT_TRUE(object.getData().empty());
    EXPECT_FALSE(object.isDataModified());
    EXPECT_EQ(0, object.getLastUpdate());

    object.setNumber(12);
    object.setName("n");
    object.setObjectSize(7);
    // The size code has to be set first: under the default code 0 the same byte would be masked to
    // 0x00.
    object.setData(Bytes{0x42});
    object.setLastUpdate(1234);
    ComObject copy(object);
    EXPECT_EQ(12, copy.getNumber());
    EXPECT_EQ("n", copy.getName());
    EXPECT_EQ(Bytes{0x42}, copy.getData());
    EXPECT_TRUE(copy.isDataModified());
    EXPECT_EQ(1234, copy.getLastUpdate());
}

// Every size code with a value of its own length, one byte longer and one
// shorter: only the table length is accepted.
TEST(ComObject, SizeCodeTableDecidesTheValueLength)
{
    // Indexed by size code. Codes 0 to 6 are sizes below a byte but still take one whole byte;
    // from code 7 to 18 the length is the code minus 6, and code 19 jumps from 12 to 14 bytes.
    const int expectedLength[20] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};
    for (int code = 0; code < 20; ++code)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(expectedLength[code], ComObject::valueLength(code));
        ComObject object = objectOfSize(code);
        // 0x01 survives the mask of even the one-bit code 0, so the stored value can be compared
        // with the input as it is.
        const Bytes good(expectedLength[code], 0x01);
        EXPECT_TRUE(object.setData(good));
        EXPECT_THROW(object.setData(Bytes(expectedLength[code] + 1, 0x01)), ComObjectDataFormatException);
        // For a length of 1 the shorter value would be the empty one, which
        // ValuesThatNoSizeCodeTakes covers.
        if (expectedLength[code] > 1)
        {
            EXPECT_THROW(object.setData(Bytes(expectedLength[code] - 1, 0x01)), ComObjectDataFormatException);
        }
        // The refused calls must have left the accepted value in place.
        EXPECT_EQ(good, object.getData());
    }
}

TEST(ComObject, ValuesThatNoSizeCodeTakes)
{
    struct Case { int sizeCode; Bytes value; };
    const Case cases[] = {
        {19, Bytes(13, 0)},    // there is no 13-byte size
        {20, Bytes{0x01}},     // LegacyVarData takes nothing
        {-1, Bytes{0x01}},
        {21, Bytes{0x01}},
        {0, Bytes()},
        {7, Bytes()},
        {19, Bytes()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sizeCode);
        ComObject object = objectOfSize(c.sizeCode);
        try
        {
            object.setData(c.value);
            ADD_FAILURE() << "no exception";
        }
        catch (const ComObjectDataFormatException& e)
        {
            EXPECT_EQ(12291, e.code());
            // The text is the fixed name of the exception class, a colon and the message given by
            // setData.
            EXPECT_EQ("ComObject data format mismatch (datapoint size mismatch): ComObject Data Size mismatch",
                      e.displayText());
        }
        // The length is checked before anything is stored, so a refused value leaves neither bytes
        // nor a mark behind.
        EXPECT_TRUE(object.getData().empty());
        EXPECT_FALSE(object.isDataModified());
    }
}

// For codes 0 to 7 the mask keeps the lowest code + 1 bits, for example 0x3F for code 5. The last
// two cases set only bits outside the mask: 0x40 under code 5 is stored as 0x00.
TEST(ComObject, BitValuesAreMaskedToTheirSize)
{
    struct Case { int sizeCode; unsigned char in; unsigned char stored; };
    const Case cases[] = {
        {0, 0xFF, 0x01}, {1, 0xFF, 0x03}, {2, 0xFF, 0x07}, {3, 0xFF, 0x0F},
        {4, 0xFF, 0x1F}, {5, 0xFF, 0x3F}, {6, 0xFF, 0x7F}, {7, 0xFF, 0xFF},
        {0, 0xFE, 0x00}, {5, 0x40, 0x00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sizeCode);
        ComObject object = objectOfSize(c.sizeCode);
        object.setData(Bytes{c.in});
        EXPECT_EQ(Bytes{c.stored}, object.getData());
    }
}

// setData compares the masked value with the stored one and returns whether it differed. A
// difference sets the mark; clearing it is left to resetDataModified.
TEST(ComObject, ModifiedMarkFollowsChangesOnly)
{
    ComObject bit = objectOfSize(0);
    EXPECT_TRUE(bit.setData(Bytes{0xFF}));
    EXPECT_EQ(Bytes{0x01}, bit.getData());
    EXPECT_TRUE(bit.isDataModified());
    bit.resetDataModified();
    // 0x03 masks to the stored 0x01: no change, mark stays clear.
    EXPECT_FALSE(bit.setData(Bytes{0x03}));
    EXPECT_FALSE(bit.isDataModified());
    EXPECT_TRUE(bit.setData(Bytes{0x00}));
    EXPECT_TRUE(bit.isDataModified());
    // An unchanged value leaves a set mark set.
    EXPECT_FALSE(bit.setData(Bytes{0x00}));
    EXPECT_TRUE(bit.isDataModified());

    ComObject twoBytes = objectOfSize(8);
    EXPECT_TRUE(twoBytes.setData(Bytes{0x12, 0x34}));
    twoBytes.resetDataModified();
    EXPECT_FALSE(twoBytes.setData(Bytes{0x12, 0x34}));
    EXPECT_FALSE(twoBytes.isDataModified());
    EXPECT_TRUE(twoBytes.setData(Bytes{0x12, 0x35}));
    EXPECT_TRUE(twoBytes.isDataModified());

    // The object still has size code 0, which allows one byte, yet three are taken: setRawData
    // skips the length check and sets the mark all the same.
    ComObject raw;
    raw.setRawData(Bytes{1, 2, 3});
    EXPECT_EQ((Bytes{1, 2, 3}), raw.getData());
    EXPECT_TRUE(raw.isDataModified());
}

// The flags are integers, and any value other than 0 counts as enabled, negative ones included.
TEST(ComObject, FlagHelpers)
{
    EXPECT_FALSE(isCommunicationFlagEnabled(0));
    EXPECT_TRUE(isCommunicationFlagEnabled(1));
    EXPECT_TRUE(isCommunicationFlagEnabled(-7));
    EXPECT_EQ("Disabled", formatCommunicationFlag(0));
    EXPECT_EQ("Enabled", formatCommunicationFlag(2));
}

TEST(ComObject, FormatLastUpdate)
{
    ComObject object;
    // A last update of 0, the default, gives an empty text, not the time of the epoch.
    EXPECT_EQ("", formatLastUpdate(object, "%H:%M:%S"));

    // Converted to the local time zone, as the C library sees it.
    const long long moments[] = {1700000000LL, 1688169600LL, 1};
    for (long long seconds : moments)
    {
        SCOPED_TRACE(seconds);
        object.setLastUpdate(seconds);
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm local{};
        ASSERT_NE(nullptr, localtime_r(&t, &local));
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
        EXPECT_EQ(expected, formatLastUpdate(object, "%Y-%m-%d %H:%M:%S"));
    }

    // Values no calendar date can show come out as the plain number.
    const long long outOfRange[] = {-9223372036854775807LL - 1, 9223372036854775807LL, 400000000000LL,
                                    -70000000000LL};
    // The first two are the ends of the 64-bit range; the minimum is written as a subtraction
    // because its digits alone do not fit a long long. 400000000000 s is about 12,700 years after
    // 1970 and -70000000000 s about 2,200 years before it.
    for (long long seconds : outOfRange)
    {
        SCOPED_TRACE(seconds);
        object.setLastUpdate(seconds);
        EXPECT_EQ(std::to_string(seconds), formatLastUpdate(object, "%H:%M:%S"));
    }
}

TEST(GroupAddress, ConnectionNumbers)
{
    GroupAddress first;
    GroupAddress second;
    EXPECT_GT(first.getConnectionNumber(), 0);
    EXPECT_EQ(first.getConnectionNumber() + 1, second.getConnectionNumber());

    first.setId("id");
    first.setAddress(0x0901);
    first.setName("name");
    first.setSerialNumber(Bytes{1, 2, 3, 4, 5, 6});
    GroupAddress copy(first);
    EXPECT_EQ(first.getConnectionNumber(), copy.getConnectionNumber());
    EXPECT_EQ("id", copy.getId());
    EXPECT_EQ(0x0901, copy.getAddress());
    EXPECT_EQ("name", copy.getName());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), copy.getSerialNumber());

    second = first;
    EXPECT_EQ(first.getConnectionNumber(), second.getConnectionNumber());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), second.getSerialNumber());
    // Self-assignment must not lose the members.
    second = second;
    EXPECT_EQ("id", second.getId());

    GroupAddress fixed(77);
    EXPECT_EQ(77, fixed.getConnectionNumber());
    GroupAddress next;
    // If first drew n, second drew n + 1. The copy, the assignment and the fixed 77 drew nothing,
    // so next gets n + 2.
    EXPECT_EQ(first.getConnectionNumber() + 2, next.getConnectionNumber());
}

TEST(GroupAddress, NumbersStayUniqueAcrossThreads)
{
    // Each thread appends to its own list, so the lists need no lock and the counter is the only
    // thing the threads share.
    std::vector<int> numbers[4];
    std::vector<std::thread> threads;
    for (auto& list : numbers)
        threads.emplace_back([&list] {
            for (int i = 0; i < 1000; ++i)
                list.push_back(GroupAddress().getConnectionNumber());
        });
    for (auto& t : threads)
        t.join();
    std::set<int> all;
    for (auto& list : numbers)
        all.insert(list.begin(), list.end());
    // A number drawn twice would collapse in the set and leave fewer than 4 * 1000 entries.
    EXPECT_EQ(4000u, all.size());
}

// Two associations are equal when the object numbers and the connection numbers agree, even if the
// pointers lead to different objects.
TEST(Association, Equality)
{
    auto object = std::make_shared<ComObject>();
    object->setNumber(5);
    auto sameNumber = std::make_shared<ComObject>(*object);
    auto other = std::make_shared<ComObject>();
    other->setNumber(6);
    auto groupAddress = std::make_shared<GroupAddress>(10);
    auto sameConnection = std::make_shared<GroupAddress>(10);
    auto otherConnection = std::make_shared<GroupAddress>(11);

    auto make = [](const std::shared_ptr<ComObject>& o, const std::shared_ptr<GroupAddress>& g) {
        Association a;
        a.setComObject(o);
        a.setGroupAddress(g);
        return a;
    };
    const Association a = make(object, groupAddress);
    EXPECT_TRUE(a == make(sameNumber, sameConnection));
    EXPECT_FALSE(a != make(sameNumber, sameConnection));
    EXPECT_FALSE(a == make(other, groupAddress));
    EXPECT_FALSE(a == make(object, otherConnection));

    // With one side missing, an association equals nothing, not even itself, so such entries
    // cannot be found by comparing.
    const Association halfEmpty = make(object, nullptr);
    EXPECT_FALSE(halfEmpty == halfEmpty);
    EXPECT_TRUE(halfEmpty != halfEmpty);
    EXPECT_FALSE(Association() == Association());
    EXPECT_EQ(object, a.getComObject());
    EXPECT_EQ(groupAddress, a.getGroupAddress());
}
