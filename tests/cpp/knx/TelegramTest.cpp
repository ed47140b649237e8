// Telegram templates: message-code and APCI checks on reading, defaults.
#include "GoldenFrames.h"

#include "zadode/access/TelegramPacket.h"
#include "zadode/knx/AddressType.h"
#include "zadode/knx/BroadcastType.h"

using namespace zadode::knx;
using knxtest::Bytes;
using knxtest::hex;

namespace {
// Bound to no single service: the first test reads codes 0x29, 0x2E and 0x11 with this one type,
// even a frame that has no APCI.
typedef GenericTelegram<cemi::Frame, 0, true, false> AnyTelegram;
// The template arguments fix what a read accepts, an L_Data.ind with APCI 0x3D6, and the formatter
// that splits up its payload.
typedef ApplicationTelegramScaffold<knxtest::LDataInd, 0x3D6, PropertyValue_Data_Formatter> PropertyValueResponseInd;
typedef ApplicationTelegramScaffold<knxtest::LDataReq, 0x300, Formatter> DeviceDescriptorReadReq;
} // namespace

TEST(GenericTelegram, AnyMessageCodeTakesTheWholeTpdu)
{
    const char* const rows[] = {
        "29 0A 02 08 3E 0A0B0C0D0E0F 06 AC E0 1105 0000 01 03 E2",
        "2E 00 BC E0 0000 0901 01 00 81",
        "11 00 9C 60 0000 05FF 05 03 D5 00 0B 10 01",
        "29 00 B0 60 1105 0000 00 80", // a transport-layer frame without APCI
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        const Bytes octets = hex(row);
        AnyTelegram t;
        // Code 0 stands for no fixed code here; after the read, getMessageCode returns the octet
        // found in the frame.
        t.setMessageCode(0);
        t.addFormatter(t.getGreedyFormatter());
        t.read(octets);
        EXPECT_TRUE(t.isValid());
        EXPECT_EQ(octets[0], t.getMessageCode());
        // Octet 1 is the length of the additional information, and it shifts all later fields. In
        // the first row it is 0x0A, so the source address is at octets 14 and 15 (0x1105) and the
        // TPDU starts at 19.
        EXPECT_EQ(static_cast<unsigned short>((octets[4 + octets[1]] << 8) | octets[5 + octets[1]]),
                  t.getSrcAddress());
        // The greedy formatter holds the TPDU from its TPCI octet on.
        EXPECT_EQ(Bytes(octets.begin() + 9 + octets[1], octets.end()), t.getGreedyFormatter()->get());
        Bytes again;
        t.write(again);
        EXPECT_EQ(octets, again);
    }
}

TEST(ApplicationTelegramScaffold, ReadsValidOnlyWithItsMessageCodeAndApci)
{
    struct Row {
        const char* name;
        const char* octets;
        bool valid;
    };
    // The ten-bit APCI is the low two bits of the TPCI octet followed by the next octet, so 03 D6
    // gives 0x3D6. The confirmation row differs from the first only in its message code, so that
    // code alone must make it invalid.
    const Row rows[] = {
        {"response", "29 00 B0 60 1105 0000 0B 03 D6 00 0B 10 01 0A0B0C0D0E0F", true},
        {"response, data empty", "29 00 B0 60 1105 0000 05 03 D6 00 0B 00 01", true},
        {"confirmation", "2E 00 B0 60 1105 0000 0B 03 D6 00 0B 10 01 0A0B0C0D0E0F", false},
        {"other APCI", "29 00 B0 60 1105 0000 05 03 D5 00 0B 10 01", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PropertyValueResponseInd t;
        t.read(hex(row.octets));
        EXPECT_EQ(row.valid, t.isValid());
    }
    PropertyValueResponseInd t;
    t.read(hex(rows[0].octets));
    const PropertyValue_Data_Formatter& p = t.getDataFormatter();
    EXPECT_EQ(0, p.getObjectIndex());
    EXPECT_EQ(11, p.getPropertyId());
    // The octets 10 01 hold both numbers: the high four bits are the element count 1, the low
    // twelve the start index 1.
    EXPECT_EQ(1, p.getNumberOfElements());
    EXPECT_EQ(1, p.getStartIndex());
    EXPECT_EQ(hex("0A0B0C0D0E0F"), p.getData());
    EXPECT_EQ(0x1105, t.getSrcAddress());

    // Payload cut short: the read fails and the telegram is invalid.
    knxtest::expectInvalidBuffer([&] { t.read(hex("29 00 B0 60 1105 0000 03 03 D6 00 0B")); });
    // The same object was valid after the earlier read, so this also shows that a failed read
    // clears the old state.
    EXPECT_FALSE(t.isValid());
}

TEST(ApplicationTelegramScaffold, DefaultsAndWriteKeepTheService)
{
    knxtest::UpdateRequest update;
    EXPECT_EQ(0x11, update.getMessageCode());
    EXPECT_EQ(0x3F6, update.getApci());
    EXPECT_EQ(AddressType::GroupAddress, update.getAddressType());
    EXPECT_TRUE(update.isSystemBroadcast());

    // A caller's setApci is undone on writing; the defaults come back.
    update.setApci(0x3D5);
    Bytes out;
    update.write(out);
    // Without additional information the TPDU starts at octet 9, so 0x3F6 is split into 0x03 and
    // 0xF6.
    EXPECT_EQ(0x03, out[9]);
    EXPECT_EQ(0xF6, out[10]);
    update.setDestAddress(0x1234);
    update.setDefaults();
    EXPECT_EQ(0, update.getDestAddress());
    // In 0x8C bit 4 is clear, which marks a system broadcast; the ordinary broadcast further down
    // has 0x9C.
    EXPECT_EQ(0x8C, update.getControlField1());

    // A four-bit service keeps the data bits the caller set.
    DeviceDescriptorReadReq dd;
    dd.setDestAddress(0x1105);
    dd.setApciData(2);
    dd.write(out);
    // The data bits 2 share the last octet with the APCI, 0x300 | 2 giving 03 02, while getApci
    // still returns 0x300 without them. The buffer held the previous telegram, so write must
    // replace its content, not append.
    EXPECT_EQ(hex("11 00 9C 60 0000 1105 01 03 02"), out);
    EXPECT_EQ(0x300, dd.getApci());
}

TEST(ApplicationTelegramScaffold, UpdateResponseWithVersionData)
{
    // The length octet 0x36 below depends on this size: one APCI octet, nine fixed octets and 44
    // of data make 54. That is over the 15 a standard frame can carry, hence the extended frame,
    // with bit 7 clear in 0x2C.
    Bytes data(44, 0);
    data[0] = 0x55, data[1] = 0xAA, data[2] = 0x55, data[3] = 0xAA;
    // Extended frame with RF information, as a device's answer arrives.
    const Bytes octets = knxtest::concat(
        hex("29 0A 02 08 3E 0A0B0C0D0E0F 06 2C E0 1105 0000 36 03 F7 FF 00000011 12345601"), data);
    knxtest::UpdateResponse r;
    r.read(octets);
    ASSERT_TRUE(r.isValid());
    EXPECT_TRUE(r.isExtendedFrame());
    EXPECT_EQ(0xFF, r.getDataFormatter().respErrInd.get());
    EXPECT_EQ(0x11u, r.getDataFormatter().subType.get());
    EXPECT_EQ(0x12345601u, r.getDataFormatter().updateId.get());
    EXPECT_EQ(data, r.getDataFormatter().data.get());

    // Fewer than the nine fixed payload octets: no response.
    knxtest::UpdateResponse shortOne;
    // The length octet 09 agrees with the octets present, so only the payload is at fault: 1 + 4 +
    // 3 = 8 octets, one short.
    EXPECT_THROW(shortOne.read(hex("29 00 AC E0 1105 0000 09 03 F7 FF 00000011 123456")), Poco::Exception);
    EXPECT_FALSE(shortOne.isValid());
}

TEST(AddressType, DefaultsPerService)
{
    struct Row {
        unsigned short apci;
        AddressType::Type type;
        BroadcastType::Type broadcast;
    };
    // Services with a four-bit code leave the low six bits to data, so 0x081 must give the same
    // result as 0x080. For the others all ten bits count: 0x3DC goes to a group address, 0x3D5 to
    // an individual one. 1014 and 1015 are 0x3F6 and 0x3F7.
    const Row rows[] = {
        {0x000, AddressType::GroupAddress, BroadcastType::Broadcast},
        {0x040, AddressType::GroupAddress, BroadcastType::Broadcast},
        {0x081, AddressType::GroupAddress, BroadcastType::Broadcast}, // data bits ignored
        {0x0C0, AddressType::GroupAddress, BroadcastType::Broadcast},
        {0x100, AddressType::GroupAddress, BroadcastType::Broadcast},
        {0x3DC, AddressType::GroupAddress, BroadcastType::Broadcast},
        {0x3D5, AddressType::IndividualAddress, BroadcastType::Broadcast},
        {0x2C7, AddressType::IndividualAddress, BroadcastType::Broadcast},
        {0x3E4, AddressType::IndividualAddress, BroadcastType::Broadcast},
        {0x3E0, AddressType::GroupAddress, BroadcastType::SystemBroadcast},
        {0x3E3, AddressType::GroupAddress, BroadcastType::SystemBroadcast},
        {0x3EC, AddressType::GroupAddress, BroadcastType::SystemBroadcast},
        {1014, AddressType::GroupAddress, BroadcastType::SystemBroadcast},
        {1015, AddressType::GroupAddress, BroadcastType::SystemBroadcast},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.type, AddressType::getDefaultAddressType(row.apci)) << std::hex << row.apci;
        EXPECT_EQ(row.broadcast, BroadcastType::getDefaultBroadcastType(row.apci)) << std::hex << row.apci;
    }
}

TEST(ApplicationTelegramScaffold, TelegramPacketHoldsTheEncodedFrame)
{
    for (const knxtest::GoldenFrame& row : knxtest::goldenFrames()) {
        // A new frame for each row, so nothing read from one row can carry over into the next.
        cemi::Frame f;
        f.read(row.octets);
        zadode::access::TelegramPacket packet(f);
        EXPECT_EQ(row.octets, packet.getBuffer()) << row.name;
    }
    // Nothing is set here, so the packet shows the defaults: destination 0, and nine zero payload
    // octets that with the APCI octet give the length 0x0A.
    knxtest::UpdateRequest request;
    EXPECT_EQ(hex("11 00 8C E0 0000 0000 0A 03 F6 00 00000000 00000000"),
              zadode::access::TelegramPacket(request).getBuffer());
}
