// Formatter framework, field formatters and SixByteArray.
#include "KnxTestUtil.h"

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/ObjectSize.h"
#include "zadode/knx/SerialNumberFormatter.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/knx/UIntFormatter.h"
#include "zadode/knx/WordFormatter.h"

#include <map>

using namespace zadode::knx;
using knxtest::Bytes;
using knxtest::hex;

namespace {

// A payload of every field kind, in the order a real payload would use.
class AllFields : public Formatter
{
public:
    // The order of these calls is the order of the octets, whatever the order of the members. The
    // greedy field has to come last because it takes all octets that are left.
    AllFields()
    {
        addFormatter(&b);
        addFormatter(&w);
        addFormatter(&u);
        addFormatter(&sn);
        addFormatter(&rest);
    }
    ByteFormatter b;
    WordFormatter w;
    UIntFormatter u;
    SerialNumberFormatter sn;
    GreedyFormatter rest;
};

} // namespace

TEST(Formatter, FieldsWriteInOrderMostSignificantFirst)
{
    AllFields f;
    // 1 + 2 + 4 + 6 octets; the greedy field adds nothing while it is empty.
    EXPECT_EQ(13u, f.size());
    Bytes zero;
    f.write(zero);
    EXPECT_EQ(hex("00 0000 00000000 000000000000"), zero);

    f.b.set(0xA5);
    f.w.set(0x1234);
    f.u.set(0x89ABCDEF);
    f.sn.setSerialNumber(SixByteArray(hex("00 11 22 33 44 55")));
    f.rest.set(hex("FE FF"));
    Bytes out(3, 0x77); // resized, not appended to
    f.write(out);
    EXPECT_EQ(hex("A5 1234 89ABCDEF 001122334455 FEFF"), out);

    // A fresh object, so that the values checked can come from the octets alone and not from the
    // setters above.
    AllFields back;
    back.read(out);
    EXPECT_TRUE(back.isValid());
    EXPECT_EQ(0xA5, back.b.get());
    EXPECT_EQ(0x1234, back.w.get());
    EXPECT_EQ(0x89ABCDEFu, back.u.get());
    EXPECT_EQ(hex("00 11 22 33 44 55"), back.sn.getSerialNumber().toVector());
    EXPECT_EQ(hex("FE FF"), back.rest.get());
}

TEST(Formatter, GreedyTakesNothingOrEverything)
{
    AllFields f;
    // Exactly the 13 octets of the fixed fields, which leaves none for the greedy one; that is
    // valid, not a short input.
    f.read(hex("01 0203 04050607 08090A0B0C0D"));
    EXPECT_TRUE(f.isValid());
    EXPECT_TRUE(f.rest.get().empty());
    EXPECT_EQ(13u, f.size());
}

TEST(Formatter, ShortInputFailsAtTheFirstFieldThatDoesNotFit)
{
    // Each row cuts the 13-octet payload before a different field.
    struct Row {
        const char* input;
        unsigned char b;
        unsigned short w;
        unsigned int u;
    };
    // In the third row b and w take three of the six octets, and the three left are too few for
    // the four of u. In the last row two octets are left for the six of the serial number.
    const Row rows[] = {
        {"", 0x00, 0x0000, 0},
        {"01 02", 0x01, 0x0000, 0},
        {"01 0203 040506", 0x01, 0x0203, 0},
        {"01 0203 04050607 0809", 0x01, 0x0203, 0x04050607},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        AllFields f;
        knxtest::expectInvalidBuffer([&] { f.read(hex(row.input)); });
        // Fields before the failure keep what they read; the rest stays.
        EXPECT_EQ(row.b, f.b.get());
        EXPECT_EQ(row.w, f.w.get());
        EXPECT_EQ(row.u, f.u.get());
        EXPECT_FALSE(f.isValid());
    }
}

// The failed state must not stick: a new read starts over and sets the validity again.
TEST(Formatter, ReadAgainAfterFailureIsValid)
{
    AllFields f;
    knxtest::expectInvalidBuffer([&] { f.read(hex("01")); });
    EXPECT_FALSE(f.isValid());
    f.read(hex("01 0203 04050607 08090A0B0C0D"));
    EXPECT_TRUE(f.isValid());
}

TEST(Formatter, EmptyCompositeAndIgnoredTail)
{
    Formatter empty;
    // Filled beforehand to show that write empties the buffer even when there is no field to
    // write.
    Bytes out(4, 0xAA);
    empty.write(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0u, empty.size());
    empty.read(hex("01 02"));
    EXPECT_TRUE(empty.isValid());

    // A composite without a greedy field ignores octets behind its last child.
    class Pair : public Formatter
    {
    public:
        Pair() { addFormatter(&a), addFormatter(&b); }
        ByteFormatter a;
        WordFormatter b;
    } pair;
    // Three of the five octets are used, and the two left over do not make the input invalid.
    pair.read(hex("01 0203 FFFF"));
    EXPECT_EQ(0x01, pair.a.get());
    EXPECT_EQ(0x0203, pair.b.get());
}

TEST(SixByteArray, ConstructionConversionAndOrder)
{
    EXPECT_EQ(Bytes(6, 0), SixByteArray().toVector());
    const Bytes six = hex("0A 0B 0C 0D 0E 0F");
    SixByteArray a(six);
    std::vector<unsigned char> converted = a; // implicit conversion
    EXPECT_EQ(six, converted);
    EXPECT_EQ(0x0F, a[5]);

    // Empty, one too short and one too long: the length must match exactly, with neither padding
    // nor cutting.
    for (const char* wrong : {"", "01 02 03 04 05", "01 02 03 04 05 06 07"}) {
        SCOPED_TRACE(wrong);
        try {
            SixByteArray bad{hex(wrong)};
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const Poco::RangeException& e) {
            EXPECT_EQ("Expected 6 bytes", e.message());
        }
    }

    // Unsigned, first byte most significant: 0x80 sorts after 0x7F.
    SixByteArray low(hex("7F FF FF FF FF FF"));
    // Signed bytes would make 0x80 negative, and a comparison from the last byte would see FF
    // against 00. Either mistake turns the order round.
    SixByteArray high(hex("80 00 00 00 00 00"));
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    // A std::map key needs a strict order, in which no value is less than itself.
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(a == SixByteArray(six));
    // The larger key is inserted first, so finding the smaller one at the front shows that the map
    // sorted by value.
    std::map<SixByteArray, int> byKey{{high, 2}, {low, 1}};
    EXPECT_EQ(1, byKey.begin()->second);
}

TEST(ObjectSize, Names)
{
    // Codes 0 to 6 shown here are one less than their number of bits. The byte sizes follow no
    // such rule, as 18 is 12 bytes and 19 is 14. The codes 21 and -1 lie just outside the known
    // range.
    const std::pair<int, const char*> rows[] = {
        {0, "1 Bit"},    {5, "6 Bit"},     {6, "7 Bit"},          {7, "1 Byte"},   {8, "2 Bytes"},
        {18, "12 Bytes"}, {19, "14 Bytes"}, {20, "LegacyVarData"}, {21, "Unknown"}, {-1, "Unknown"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.second, ObjectSize::toString(row.first)) << row.first;
}
