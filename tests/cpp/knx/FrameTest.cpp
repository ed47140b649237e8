// cEMI frames: golden octets built and parsed, broken input, RF information.
#include "GoldenFrames.h"

#include "zadode/knx/AddressType.h"
#include "zadode/knx/BroadcastType.h"
#include "zadode/knx/cemi/MessageCode.h"

using namespace zadode::knx;
using knxtest::Bytes;
using knxtest::hex;
using knxtest::toHex;

// Compared as hex text so that a mismatch prints readable octets.
TEST(CemiFrame, GoldenFramesBuildToTheirOctets)
{
    for (const knxtest::GoldenFrame& row : knxtest::goldenFrames())
        EXPECT_EQ(toHex(row.octets), toHex(row.build())) << row.name;
}

// The fields are compared with values written out in the table, not just rebuilt: an error made
// alike in read and write would survive the round trip unnoticed.
TEST(CemiFrame, GoldenFramesParseAndRebuild)
{
    for (const knxtest::GoldenFrame& row : knxtest::goldenFrames()) {
        SCOPED_TRACE(row.name);
        cemi::Frame f;
        f.read(row.octets);
        EXPECT_TRUE(f.isValid());
        EXPECT_EQ(row.messageCode, f.getMessageCode());
        EXPECT_EQ(row.source, f.getSrcAddress());
        EXPECT_EQ(row.destination, f.getDestAddress());
        EXPECT_EQ(row.broadcastFlag != 0, f.getSystemBroadcastFlag());
        EXPECT_EQ(row.addressType, static_cast<int>(f.getAddressType()));
        EXPECT_EQ(row.apci, f.getApci());
        // Ten octets are not counted by L: message code, additional information length, two
        // control fields, four address octets, L itself and the first TPDU octet. A GroupValueRead
        // of 11 octets thus has L 1.
        EXPECT_EQ(row.octets.size() - 10 - f.getAdditionalInfoBuffer().size(), f.getLength());
        // All golden frames have 6 in bits 4 to 6 of the second control field, as both 0x60 and
        // 0xE0 do.
        EXPECT_EQ(6, f.getHopCount());
        Bytes again;
        f.write(again);
        EXPECT_EQ(toHex(row.octets), toHex(again));
    }
}

TEST(CemiFrame, EveryTruncationOfAGoldenFrameIsAnInvalidBuffer)
{
    for (const knxtest::GoldenFrame& row : knxtest::goldenFrames()) {
        SCOPED_TRACE(row.name);
        // Stops one short of the full size, since the complete frame is valid.
        for (std::size_t n = 0; n < row.octets.size(); ++n) {
            cemi::Frame f;
            knxtest::expectInvalidBuffer([&] { f.read(row.octets.data(), n); });
            EXPECT_FALSE(f.isValid()) << n;
        }
        // Octets behind the TPDU (a second frame in the same read) are not taken.
        cemi::Frame f;
        // The copy behind the frame must neither make the read fail nor turn up in the rebuilt
        // octets.
        Bytes twice = knxtest::concat(row.octets, row.octets);
        f.read(twice);
        Bytes again;
        f.write(again);
        EXPECT_EQ(toHex(row.octets), toHex(again));
    }
}

TEST(CemiFrame, GroupValuesInTheApciOctetOrBehindIt)
{
    struct Row {
        const char* octets;
        unsigned short apci;
        bool compressed;
        unsigned char shortValue;
        const char* data;
    };
    // With L 1 the value sits in the low six bits of the APCI octet: 0x81 is service 0x080 with
    // value 1, and 0xBF carries the largest value, 0x3F. With a larger L the value follows in
    // octets of its own, and the short value reads as 0.
    const Row rows[] = {
        {"29 00 BC E0 1105 0901 01 00 81", 0x080, true, 0x01, ""},
        {"29 00 BC E0 1105 0901 01 00 BF", 0x080, true, 0x3F, ""},
        {"29 00 BC E0 1105 0901 02 00 80 7F", 0x080, false, 0x00, "7F"},
        {"29 00 BC E0 1105 0901 03 00 40 0C 1A", 0x040, false, 0x00, "0C 1A"},
        {"29 00 BC E0 1105 0901 01 00 00", 0x000, true, 0x00, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.octets);
        cemi::Frame f;
        f.read(hex(row.octets));
        ASSERT_TRUE(f.isValid());
        EXPECT_EQ(cemi::MessageCode::L_Data_Ind, f.getMessageCode());
        EXPECT_EQ(row.apci, f.getApci());
        EXPECT_EQ(row.compressed, f.isCompressedData());
        EXPECT_EQ(row.shortValue, f.getApciData());
        EXPECT_EQ(hex(row.data), f.getData());
        // 0xBC has both priority bits (2 and 3) set, which gives 3, and bit 4 set, which is the
        // broadcast flag.
        EXPECT_EQ(3, f.getPriority());
        EXPECT_TRUE(f.getSystemBroadcastFlag());
    }
}

TEST(CemiFrame, ControlFieldAccessorsTouchOnlyTheirBits)
{
    cemi::Frame f;
    f.setDefaults();
    EXPECT_EQ(0x9C, f.getControlField1());
    EXPECT_EQ(0x60, f.getControlField2());
    f.setPriority(0xFE); // two low bits kept: urgent
    // 0xFE keeps 2 as its low bits, and these go to bits 2 and 3: 0x9C becomes 0x98. Without the
    // mask the other bits would spill into the neighbouring flags.
    EXPECT_EQ(0x98, f.getControlField1());
    f.setAckRequest(true);
    f.setConfirmFlag(true);
    f.setRepeatFlag(true);
    // The three flags add 0x02, 0x01 and 0x20 to 0x98.
    EXPECT_EQ(0xBB, f.getControlField1());
    f.setSystemBroadcastFlag(false);
    f.setExtendedFrame(true);
    // Both calls clear a bit: false clears bit 4, and an extended frame is marked by a cleared bit
    // 7. 0xBB without 0x90 is 0x2B.
    EXPECT_EQ(0x2B, f.getControlField1());
    // The flag has the opposite sense to its name: a cleared bit means system broadcast.
    EXPECT_TRUE(f.isSystemBroadcast());

    f.setHopCount(0x0F); // three low bits kept
    f.setAddressType(AddressType::GroupAddress);
    f.setExtendedFrameFormat(0x15);
    // Group address 0x80, hop count 7 as 0x70, and 5 as the low four bits of 0x15. The bit dropped
    // from 0x15 would otherwise land in the hop count.
    EXPECT_EQ(0xF5, f.getControlField2());
    EXPECT_EQ(7, f.getHopCount());
    f.setDefaults();
    EXPECT_EQ(0x9C, f.getControlField1());
    EXPECT_EQ(0x60, f.getControlField2());
}

TEST(CemiFrame, ApciDataBitsBelongToTheFourBitServicesOnly)
{
    cemi::Frame f;
    f.setApci(0x300); // device descriptor read, type in the data bits
    f.setApciData(2);
    f.setApci(0x300); // the same service again keeps its data bits
    // The raw value includes the data bits, while getApci masks them off for a four-bit service.
    EXPECT_EQ(0x302, f.getRawApci());
    EXPECT_EQ(0x300, f.getApci());
    f.setApci(0x3D5); // a ten-bit service replaces all ten bits
    EXPECT_EQ(0x3D5, f.getApci());
    f.setApci(0x080); // and does not leave data bits behind
    // The low six bits of 0x3D5 are 0x15; if they were kept, 0x080 would turn into 0x095 and look
    // like a short value.
    EXPECT_EQ(0x080, f.getRawApci());
    f.setApci(0x3A1); // restart response: all ten bits count
    // Masked like a four-bit service it would read as 0x380, and the restart services could not be
    // told apart.
    EXPECT_EQ(0x3A1, f.getApci());
    f.setApci(0x381);
    EXPECT_EQ(0x381, f.getApci());
}

TEST(CemiFrame, BrokenInputIsRefused)
{
    // Each row breaks one length rule. In the row with L 5, for example, the TPDU needs six octets
    // and has three.
    const char* const rows[] = {
        "",
        "11",
        "11 05 02 08 02",                                // AddIL beyond the end
        "11 03 02 08 02 9C 60 0000 0000 01 00 80",      // block longer than AddIL
        "11 01 02 9C 60 0000 0000 01 00 80",            // block without its length
        "11 00 9C 60 0000",                             // addresses cut
        "11 00 9C 60 0000 0901",                        // no length
        "11 00 9C 60 0000 0901 05 03 D5 00",            // TPDU shorter than L
        "11 00 9C 60 0000 0901 00 00",                  // L 0: no APCI
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        cemi::Frame f;
        knxtest::expectInvalidBuffer([&] { f.read(hex(row)); });
        EXPECT_FALSE(f.isValid());
    }
}

TEST(CemiFrame, AdditionalInfoIsCheckedAndKeptWhole)
{
    cemi::Frame f;
    EXPECT_THROW(f.setAdditionalInfoBuffer(hex("02 08 00")), Poco::InvalidArgumentException);
    EXPECT_THROW(f.setAdditionalInfoBuffer(Bytes(255, 0)), Poco::RangeException);
    // A refused buffer leaves nothing behind; the frame still has no additional information.
    EXPECT_TRUE(f.getAdditionalInfoBuffer().empty());

    // Two blocks, RF information second: kept as they are.
    f.read(hex("29 0C 03 00 02 08 02 0A0B0C0D0E0F 06 0C E0 1105 0000 01 03 E2"));
    EXPECT_TRUE(f.isValid());
    // The length 0x0C covers both blocks: two octets for the empty first one and ten for the RF
    // information.
    EXPECT_EQ(hex("03 00 02 08 02 0A0B0C0D0E0F 06"), f.getAdditionalInfoBuffer());
    EXPECT_EQ(0x3E2, f.getApci());
}

TEST(CemiFrame, TooLongTelegramIsRefusedOnWrite)
{
    cemi::Frame f;
    f.setData(Bytes(253, 0)); // L 254: the longest
    Bytes out;
    f.write(out);
    // L counts the APCI octet along with the 253 data octets. It is octet 8 because there is no
    // additional information.
    EXPECT_EQ(254, out[8]);
    // Nobody asked for an extended frame here: the length alone clears bit 7, turning 0x9C into
    // 0x1C.
    EXPECT_EQ(0x1C, out[2]); // extended frame
    // One more octet would need L 255, which is refused, not wrapped or cut.
    f.setData(Bytes(254, 0));
    EXPECT_THROW(f.write(out), Poco::RangeException);
}

TEST(RfAdditionalInfo, ValidOnlyAsTypeTwoLengthEight)
{
    struct Row {
        const char* info;
        bool valid;
    };
    // The type and the length octet decide, and they are looked at only at the start. A wrong one
    // makes the object invalid without an exception.
    const Row rows[] = {
        {"02 08 3E 0A0B0C0D0E0F 06", true},
        {"02 08 3E 0A0B0C0D0E0F 06 03 00", true}, // starts with it
        {"02 07 3E 0A0B0C0D0E0F 06", false},
        {"03 08 3E 0A0B0C0D0E0F 06", false},
        {"03 00 02 08 3E 0A0B0C0D0E0F 06", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.info);
        cemi::RfAdditionalInfo rf;
        rf.read(hex(row.info));
        EXPECT_EQ(row.valid, rf.isValid());
    }
    cemi::RfAdditionalInfo rf;
    // Type and length are right here but the serial number is cut after three octets, and that
    // does throw.
    knxtest::expectInvalidBuffer([&] { rf.read(hex("02 08 3E 0A0B0C")); });
    EXPECT_FALSE(rf.isValid());

    rf.read(hex("02 08 3E 0A0B0C0D0E0F 06"));
    EXPECT_EQ(0x3E, rf.getRfInfo());
    EXPECT_EQ(hex("0A0B0C0D0E0F"), rf.getSerialNumber().toVector());
    EXPECT_EQ(0x06, rf.getLfn());

    cemi::RfAdditionalInfo defaults;
    Bytes out;
    defaults.write(out);
    // A new object already writes its type 2 and length 8, so a caller has to set just the three
    // values behind them.
    EXPECT_EQ(hex("02 08 02 000000000000 FF"), out);
}

TEST(RfAdditionalInfo, ExtractRfAddressOnlyFromSystemBroadcastsWithRfInformation)
{
    struct Row {
        const char* name;
        const char* frame;
        const char* expected;
    };
    // A single octet cannot be mistaken for an address, and it would also show if the function
    // cleared its output before deciding.
    const char* untouched = "AA";
    // The first two rows differ in bit 4 of the control field alone, 0xAC against 0xBC. The fourth
    // has valid RF information behind another block, which is not searched for.
    const Row rows[] = {
        {"system broadcast with RF info", "29 0A 02 08 3E 0A0B0C0D0E0F 06 AC E0 1105 0000 01 03 E2",
         "0A0B0C0D0E0F"},
        {"broadcast flag set", "29 0A 02 08 3E 0A0B0C0D0E0F 06 BC E0 1105 0000 01 03 E2", untouched},
        {"no additional information", "29 00 AC E0 1105 0000 01 03 E2", untouched},
        {"RF info not first", "29 0C 03 00 02 08 3E 0A0B0C0D0E0F 06 AC E0 1105 0000 01 03 E2", untouched},
        {"other block only", "29 04 03 02 01 02 AC E0 1105 0000 01 03 E2", untouched},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cemi::Frame f;
        f.read(hex(row.frame));
        Bytes address = hex(untouched);
        cemi::extractRfAddress(f, address);
        EXPECT_EQ(hex(row.expected), address);
    }
}
