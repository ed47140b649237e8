// Payload formatters of the services: exact octets out, fields back in.
#include "KnxTestUtil.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/AuthorizeFormatters.h"
#include "zadode/knx/DeviceDescriptorFormatters.h"
#include "zadode/knx/FunctionPropertyFormatters.h"
#include "zadode/knx/LocalisationFormatters.h"
#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/knx/ObjectLinkFunction.h"
#include "zadode/knx/PropertyValueFormatters.h"
#include "zadode/knx/RestartFormatters.h"
#include "zadode/knx/UserMemoryFormatters.h"

#include <functional>
#include <memory>

using namespace zadode::knx;
using knxtest::Bytes;
using knxtest::hex;
using knxtest::toHex;

namespace
{

// Blanks in the text don't matter, so "00 11 22 33 44 55" and "001122334455" give the same array.
// The text should hold six octets.
SixByteArray sn(const char* text) { return SixByteArray(hex(text)); }

// One payload kind: fill a fresh formatter, expect its octets; read the
// octets into another fresh one and check what the reader sees.
struct PayloadRow {
    const char* name;
    // Hex text for the whole payload. The blanks only group octets into fields for the reader,
    // since hex() drops them.
    const char* octets;
    // std::function hides the formatter type, so rows for different formatters fit into one array.
    std::function<Bytes()> write;
    std::function<void(const Bytes&)> readBack;
};

// The formatter starts fresh, so a field that fill leaves alone is written with its default. The
// expected octets therefore pin the defaults as well.
template <class F> Bytes written(const std::function<void(F&)>& fill)
{
    F f;
    fill(f);
    Bytes out;
    f.write(out);
    return out;
}

// Also requires the formatter to report itself valid after the read, before the row's own check
// looks at the fields.
template <class F> void readInto(const Bytes& octets, const std::function<void(const F&)>& check)
{
    F f;
    f.read(octets);
    EXPECT_TRUE(f.isValid());
    check(f);
}

// F must be named at the call, because a lambda argument can't be matched to
// std::function<void(F&)> by deduction. With F given, the lambdas convert implicitly.
template <class F>
PayloadRow row(const char* name, const char* octets, std::function<void(F&)> fill, std::function<void(const F&)> check)
{
    // Both lambdas capture by copy, since fill and check are parameters that are gone once this
    // function returns, while the row is run later from the loop.
    return PayloadRow{name, octets,
                      [fill] {
                          return written<F>(fill);
                      },
                      [check](const Bytes& b) {
                          readInto<F>(b, check);
                      }};
}

} // namespace

// Each row is tested in both directions on separate formatter objects. To cover another formatter,
// add a row with its octets, a fill that sets the fields and a check that reads them.
TEST(Payload, GoldenOctetsBothWays)
{
    const PayloadRow rows[] = {
        // Object links.
        row<ReadObjectLink_Function>(
            "object link read request", "00 1234 05",
            [](ReadObjectLink_Function& f) {
                // The handle goes out high octet first, as 12 34. The leading 00 comes from no
                // setter here.
                f.setHandle(0x1234);
                f.setIterator(5);
            },
            [](const ReadObjectLink_Function& f) {
                EXPECT_EQ(0x1234, f.getHandle());
                EXPECT_EQ(5, f.getIterator());
            }),
        row<WriteObjectLink_Function>(
            "object link write", "01 00 001122334455 0901 0002",
            [](WriteObjectLink_Function& f) {
                // The send flag is bit 0 of the first octet, hence 01. The second octet stays 00
                // because nothing here sets it.
                f.setSendFlag(true);
                f.setDeleteFlag(false);
                f.setSerialNumber(sn("00 11 22 33 44 55"));
                f.setGroupAddress(0x0901);
                f.setHandle(2);
            },
            [](const WriteObjectLink_Function& f) {
                EXPECT_TRUE(f.isSendFlagSet());
                EXPECT_FALSE(f.isDeleteFlagSet());
                EXPECT_EQ(sn("00 11 22 33 44 55"), f.getSerialNumber());
                EXPECT_EQ(0x0901, f.getGroupAddress());
                EXPECT_EQ(2, f.getHandle());
            }),
        row<WriteObjectLink_Function>(
            "object link delete", "02 00 001122334455 0901 0002",
            [](WriteObjectLink_Function& f) {
                // The delete flag is bit 1, hence 02. The send flag isn't touched, so the check
                // also shows that it is clear by default.
                f.setDeleteFlag(true);
                f.setSerialNumber(sn("00 11 22 33 44 55"));
                f.setGroupAddress(0x0901);
                f.setHandle(2);
            },
            [](const WriteObjectLink_Function& f) {
                EXPECT_FALSE(f.isSendFlagSet());
                EXPECT_TRUE(f.isDeleteFlagSet());
            }),
        row<ResponseObjectLink_Function>(
            "object link answer", "01 AABBCCDDEEFF 1234 0007",
            [](ResponseObjectLink_Function& f) {
                // Here the serial number follows the flags octet directly; the extra 00 octet of
                // the write payload is absent.
                f.setSendFlag(true);
                f.setSerialNumber(sn("AA BB CC DD EE FF"));
                f.setGroupAddress(0x1234);
                f.setHandle(7);
            },
            [](const ResponseObjectLink_Function& f) {
                EXPECT_TRUE(f.isSendFlagSet());
                EXPECT_EQ(sn("AA BB CC DD EE FF"), f.getSerialNumber());
                EXPECT_EQ(0x1234, f.getGroupAddress());
                EXPECT_EQ(7, f.getHandle());
            }),
        row<ResponseObjectLink_Function>(
            "object link answer, flags FE", "FE AABBCCDDEEFF 1234 0007",
            [](ResponseObjectLink_Function& f) {
                // 0xFE sets every bit except bit 0. The check then shows that the send flag
                // depends on that bit alone and not on the octet being nonzero.
                f.setFlags(0xFE);
                f.setSerialNumber(sn("AA BB CC DD EE FF"));
                f.setGroupAddress(0x1234);
                f.setHandle(7);
            },
            [](const ResponseObjectLink_Function& f) {
                EXPECT_FALSE(f.isSendFlagSet());
            }),
        // Localisation.
        row<LocalisationReport_TestInfoAndResult>(
            "localisation report test info", "00 1234",
            [](LocalisationReport_TestInfoAndResult& f) {
                // Only the last two octets carry the channel number; the first one keeps its
                // default of 00.
                f.setChannelNumber(0x1234);
            },
            [](const LocalisationReport_TestInfoAndResult& f) {
                EXPECT_EQ(0x1234, f.getChannelNumber());
            }),
        row<LocalisationReport_TestInfoAndResult>(
            "localisation report channel 256", "7F 0100",
            [](LocalisationReport_TestInfoAndResult& f) {
                // The fill reads octets instead of calling a setter, to get 7F into the first
                // octet. Writing must give that octet back unchanged.
                f.read(hex("7F 0100"));
            },
            [](const LocalisationReport_TestInfoAndResult& f) {
                // 0x0100 is 256, so this fails if the high octet of the channel number is lost or
                // the two octets are swapped. The 7F before them must not leak into the result.
                EXPECT_EQ(256, f.getChannelNumber());
            }),
        row<NetworkParameter_Read_Formatter>(
            "network parameter", "0012 3D 001234",
            [](NetworkParameter_Read_Formatter& f) {
                // 18 is 0x12 and fills two octets as 00 12, while the property id 61 is 0x3D and
                // takes a single octet. The test info makes up the remainder.
                f.setObjectType(18);
                f.setPropertyId(61);
                f.setTestInfo(hex("00 12 34"));
            },
            [](const NetworkParameter_Read_Formatter& f) {
                EXPECT_EQ(18, f.getObjectType());
                EXPECT_EQ(61, f.getPropertyId());
                EXPECT_EQ(hex("00 12 34"), f.getTestInfo());
            }),
        // Properties.
        row<PropertyValue_Read_Formatter>(
            "property value read", "00 0B 1001",
            [](PropertyValue_Read_Formatter& f) {
                f.setObjectIndex(0);
                f.setPropertyId(11);
                // Count and start index share two octets: the count in the upper four bits, the
                // start index in the lower twelve. Here (1 << 12) | 1 gives 0x1001.
                f.setNumberOfElements(1);
                f.setStartIndex(1);
            },
            [](const PropertyValue_Read_Formatter& f) {
                EXPECT_EQ(11, f.getPropertyId());
                EXPECT_EQ(1, f.getNumberOfElements());
                EXPECT_EQ(1, f.getStartIndex());
            }),
        row<PropertyValue_Data_Formatter>(
            "property value, ten elements from 4095", "03 36 AFFF 0102",
            [](PropertyValue_Data_Formatter& f) {
                f.setObjectIndex(3);
                f.setPropertyId(54);
                // 10 is 0xA and 4095 is 0xFFF, so the shared octets become AFFF. This start index
                // is the largest that twelve bits can hold.
                f.setNumberOfElements(10);
                f.setStartIndex(4095);
                // Two data octets go with a count of ten, and the payload must still be valid
                // after reading. The formatter doesn't tie the data length to the count.
                f.setData(hex("01 02"));
            },
            [](const PropertyValue_Data_Formatter& f) {
                EXPECT_EQ(3, f.getObjectIndex());
                EXPECT_EQ(10, f.getNumberOfElements());
                EXPECT_EQ(4095, f.getStartIndex());
                EXPECT_EQ(hex("01 02"), f.getData());
            }),
        row<PropertyValue_Data_Formatter>(
            "property value, no elements", "00 0B 0001",
            [](PropertyValue_Data_Formatter& f) {
                // The count is left at its default of 0, so the shared octets hold just the start
                // index, 0001.
                f.setPropertyId(11);
                f.setStartIndex(1);
            },
            [](const PropertyValue_Data_Formatter& f) {
                EXPECT_EQ(0, f.getNumberOfElements());
                // The payload ends after the four fixed octets, which must read as empty data and
                // not as an error.
                EXPECT_TRUE(f.getData().empty());
            }),
        row<PropertyDescription_Read_Formatter>(
            "property description read", "00 0B 02",
            [](PropertyDescription_Read_Formatter& f) {
                // The object index isn't set and goes out as 00 in front of the property id 11,
                // which is 0x0B.
                f.setPropertyId(11);
                f.setPropertyIndex(2);
            },
            [](const PropertyDescription_Read_Formatter& f) {
                EXPECT_EQ(2, f.getPropertyIndex());
            }),
        row<PropertyDescription_Response_Formatter>(
            "property description response", "01 0B 00 93 0004 32",
            [](PropertyDescription_Response_Formatter& f) {
                f.setObjectIndex(1);
                f.setPropertyId(11);
                // The write-enabled flag is the top bit of the octet that also holds the type:
                // 0x80 | 0x13 gives 0x93. The 00 before it is a field that this fill leaves at its
                // default.
                f.setWriteEnabled(true);
                f.setType(0x13);
                f.setMaxNumberOfElements(4);
                // Both levels share the last octet, read level in the upper half and write level
                // in the lower: (3 << 4) | 2 gives 0x32. Two different values make a swap visible.
                f.setReadLevel(3);
                f.setWriteLevel(2);
            },
            [](const PropertyDescription_Response_Formatter& f) {
                EXPECT_TRUE(f.getWriteEnabled());
                EXPECT_EQ(0x13, f.getType());
                EXPECT_EQ(4, f.getMaxNumberOfElements());
                EXPECT_EQ(3, f.getReadLevel());
                EXPECT_EQ(2, f.getWriteLevel());
            }),
        // Memory and function properties.
        row<UserMemory_Read_Formatter>(
            "user memory read", "1B 2345",
            [](UserMemory_Read_Formatter& f) {
                // The address has 20 bits. Its top four go into the upper half of the first octet,
                // next to the number in the lower half: (1 << 4) | 11 gives 0x1B, and the low 16
                // bits follow as 2345.
                f.setAddress(0x12345);
                f.setNumber(11);
            },
            [](const UserMemory_Read_Formatter& f) {
                EXPECT_EQ(0x12345u, f.getAddress());
                EXPECT_EQ(11, f.getNumber());
            }),
        row<UserMemory_Data_Formatter>(
            "user memory write", "F2 FFFF AABB",
            [](UserMemory_Data_Formatter& f) {
                // The largest 20-bit address: its top four bits and the number 2 make F2, and the
                // rest is FFFF.
                f.setAddress(0xFFFFF);
                f.setNumber(2);
                f.setData(hex("AA BB"));
            },
            [](const UserMemory_Data_Formatter& f) {
                EXPECT_EQ(0xFFFFFu, f.getAddress());
                EXPECT_EQ(hex("AA BB"), f.getData());
            }),
        row<FunctionProperty_Command_Formatter>(
            "function property command", "05 3F 00123405",
            [](FunctionProperty_Command_Formatter& f) {
                f.setObjectIndex(5);
                f.setPropertyId(63);
                // The data starts right after object index and property id and runs to the end of
                // the payload, with no length octet between.
                f.setData(hex("00 1234 05"));
            },
            [](const FunctionProperty_Command_Formatter& f) {
                EXPECT_EQ(5, f.getObjectIndex());
                EXPECT_EQ(hex("00 1234 05"), f.getData());
            }),
        row<FunctionProperty_StateResponse_Formatter>(
            "function property state, return code and data", "05 3F 00 01AABB",
            [](FunctionProperty_StateResponse_Formatter& f) {
                f.setObjectIndex(5);
                f.setPropertyId(63);
                // A return code of 0 still takes up an octet of its own, ahead of the data. The
                // check makes sure that it counts as present.
                f.setReturnCodeAndData(0, hex("01 AA BB"));
            },
            [](const FunctionProperty_StateResponse_Formatter& f) {
                EXPECT_TRUE(f.hasReturnCode());
                EXPECT_EQ(0, f.getReturnCode());
                EXPECT_EQ(hex("01 AA BB"), f.getData());
            }),
        row<FunctionProperty_StateResponse_Formatter>(
            "function property state, refused", "05 3F",
            [](FunctionProperty_StateResponse_Formatter& f) {
                // No return code is set, so the payload stops after two octets instead of being
                // padded with a zero.
                f.setObjectIndex(5);
                f.setPropertyId(63);
            },
            [](const FunctionProperty_StateResponse_Formatter& f) {
                EXPECT_FALSE(f.hasReturnCode());
                // The getter gives 0 for an absent code too, the same as for a real code of 0.
                // Callers have to ask hasReturnCode() to tell the two apart.
                EXPECT_EQ(0, f.getReturnCode());
                EXPECT_TRUE(f.getData().empty());
            }),
        // Descriptors, restart, access.
        row<DeviceDescriptorType0_Response_Formatter>(
            "device descriptor 0", "2311",
            [](DeviceDescriptorType0_Response_Formatter& f) {
                f.setMaskVersion(0x2311);
            },
            [](const DeviceDescriptorType0_Response_Formatter& f) {
                EXPECT_EQ(0x2311, f.getMaskVersion());
            }),
        row<DeviceDescriptorType2_Response_Formatter>(
            "device descriptor 2", "00C5 1234 05 06 2001 FFFF 0000 4002",
            [](DeviceDescriptorType2_Response_Formatter& f) {
                f.setManufacturer(0xC5);
                f.setApplicationId(0x1234);
                f.setApplicationVersion(5);
                f.setManagementProfile(6);
                // The arguments are channel index, count and code. Each channel takes two octets,
                // with the count in the upper three bits and the code in the lower thirteen: (1 <<
                // 13) | 1 gives 0x2001.
                f.setChannel(0, 1, 1);
                // The largest count and code together fill the sixteen bits: (7 << 13) | 0x1FFF is
                // 0xFFFF. Channel 2 is skipped on purpose of the layout check and must appear as
                // 0000 between its neighbours.
                f.setChannel(1, 7, 0x1FFF);
                f.setChannel(3, 2, 2);
            },
            [](const DeviceDescriptorType2_Response_Formatter& f) {
                EXPECT_EQ(0xC5, f.getManufacturer());
                EXPECT_EQ(0x1234, f.getApplicationId());
                EXPECT_EQ(5, f.getApplicationVersion());
                EXPECT_EQ(6, f.getManagementProfile());
                EXPECT_EQ(1, f.getChannelCount(0));
                EXPECT_EQ(1, f.getChannelCode(0));
                EXPECT_EQ(7, f.getChannelCount(1));
                EXPECT_EQ(0x1FFF, f.getChannelCode(1));
                EXPECT_EQ(0, f.getChannelCount(2));
                EXPECT_EQ(2, f.getChannelCount(3));
                EXPECT_EQ(2, f.getChannelCode(3));
                // The payload has room for channels 0 to 3. Asking for index 4 must give 0 rather
                // than read past them.
                EXPECT_EQ(0, f.getChannelCount(4));
            }),
        row<Restart_MasterReset_Formatter>(
            "master reset", "02 00",
            [](Restart_MasterReset_Formatter& f) {
                // The channel number isn't set, so the second octet is its default of 00.
                f.setEraseCode(2);
            },
            [](const Restart_MasterReset_Formatter& f) {
                EXPECT_EQ(2, f.getEraseCode());
                EXPECT_EQ(0, f.getChannelNumber());
            }),
        row<Restart_Response_Formatter>(
            "restart response", "00 0064",
            [](Restart_Response_Formatter& f) {
                // 100 is 0x0064, sent high octet first in two octets. The error code in front
                // keeps its default of 0.
                f.setProcessTime(100);
            },
            [](const Restart_Response_Formatter& f) {
                EXPECT_EQ(0, f.getErrorCode());
                EXPECT_EQ(100, f.getProcessTime());
            }),
        row<Authorize_Request_Formatter>(
            "authorize request", "00 12345678",
            [](Authorize_Request_Formatter& f) {
                // The key follows one leading octet that this fill doesn't set, and is written
                // high octet first.
                f.setKey(0x12345678);
            },
            [](const Authorize_Request_Formatter& f) {
                EXPECT_EQ(0x12345678u, f.getKey());
            }),
        row<Key_Write_Formatter>(
            "key write", "03 FFFFFFFF",
            [](Key_Write_Formatter& f) {
                f.setLevel(3);
                // A key with all 32 bits set must come back as the same unsigned value, with the
                // level in its own octet before it.
                f.setKey(0xFFFFFFFF);
            },
            [](const Key_Write_Formatter& f) {
                EXPECT_EQ(3, f.getLevel());
                EXPECT_EQ(0xFFFFFFFFu, f.getKey());
            }),
        row<Level_Formatter>(
            "level", "0F",
            [](Level_Formatter& f) {
                f.setLevel(15);
            },
            [](const Level_Formatter& f) {
                EXPECT_EQ(15, f.getLevel());
            }),
        // Addresses.
        row<IndividualAddress_Write_Formatter>(
            "individual address write", "1105",
            [](IndividualAddress_Write_Formatter& f) {
                f.setIndividualAddress(0x1105);
            },
            [](const IndividualAddress_Write_Formatter& f) {
                EXPECT_EQ(0x1105, f.getIndividualAddress());
            }),
        row<SerialNumber_Formatter>(
            "serial number", "00C500000001",
            [](SerialNumber_Formatter& f) {
                f.setSerialNumber(sn("00C500000001"));
            },
            [](const SerialNumber_Formatter& f) {
                EXPECT_EQ(sn("00C500000001"), f.getSerialNumber());
            }),
        row<IndividualAddressSerialNumber_Write_Formatter>(
            "individual address by serial number", "00C500000001 1105 00000000",
            [](IndividualAddressSerialNumber_Write_Formatter& f) {
                f.setSerialNumber(sn("00C500000001"));
                // The address comes straight after the six octets of the serial number. The four
                // zero octets at the end have no setter call here but are still written.
                f.setIndividualAddress(0x1105);
            },
            [](const IndividualAddressSerialNumber_Write_Formatter& f) {
                EXPECT_EQ(0x1105, f.getIndividualAddress());
            }),
        row<IndividualAddressSerialNumber_Response_Formatter>(
            "individual address serial number answer", "00C500000001 0000 0000",
            [](IndividualAddressSerialNumber_Response_Formatter& f) {
                f.setSerialNumber(sn("00C500000001"));
                // The octets after the serial number are handed over as one block, not as separate
                // fields. ShortAnswersAndIgnoredTails shows that this block may also be missing.
                f.setRest(hex("0000 0000"));
            },
            [](const IndividualAddressSerialNumber_Response_Formatter& f) {
                EXPECT_EQ(sn("00C500000001"), f.getSerialNumber());
            }),
        row<DomainAddress_Formatter>(
            "domain address", "0000AABBCCDD",
            [](DomainAddress_Formatter& f) {
                f.setDomainAddress(sn("0000AABBCCDD"));
            },
            [](const DomainAddress_Formatter& f) {
                EXPECT_EQ(sn("0000AABBCCDD"), f.getDomainAddress());
            }),
        row<DomainAddressSelective_Read_Formatter>(
            "domain address selective read", "02 000000000000 FFFFFFFFFFFF",
            [](DomainAddressSelective_Read_Formatter& f) {
                // The type comes first, then the start address and the end address with six octets
                // each. The lowest and highest possible values make a mix-up of the two visible.
                f.setType(2);
                f.setStartDomainAddress(sn("000000000000"));
                f.setEndDomainAddress(sn("FFFFFFFFFFFF"));
            },
            [](const DomainAddressSelective_Read_Formatter& f) {
                EXPECT_EQ(2, f.getType());
                EXPECT_EQ(sn("FFFFFFFFFFFF"), f.getEndDomainAddress());
            }),
        row<DomainAddressSerialNumber_Formatter>(
            "domain address by serial number", "00C500000001 0000AABBCCDD",
            [](DomainAddressSerialNumber_Formatter& f) {
                // Both fields are six octets long, so only their order tells them apart: serial
                // number first, domain address second.
                f.setSerialNumber(sn("00C500000001"));
                f.setDomainAddress(sn("0000AABBCCDD"));
            },
            [](const DomainAddressSerialNumber_Formatter& f) {
                EXPECT_EQ(sn("0000AABBCCDD"), f.getDomainAddress());
            }),
    };
    for (const PayloadRow& row : rows) {
        // Adds the row's name to a failure message. The EXPECT checks don't stop the test, so
        // later rows still run after a mismatch.
        SCOPED_TRACE(row.name);
        // Both sides go through toHex, so a mismatch prints as readable octets and the grouping
        // blanks in the table have no effect.
        EXPECT_EQ(toHex(hex(row.octets)), toHex(row.write()));
        // Reads the octets from the table and not those just written, so an error in the writer
        // can't hide one in the reader.
        row.readBack(hex(row.octets));
    }
}

// Covers payload lengths that differ from the expected one: extra octets at the end, a cut inside
// a field, and an optional tail that is absent.
TEST(Payload, ShortAnswersAndIgnoredTails)
{
    ResponseObjectLink_Function answer;
    // The fields need 1 + 6 + 2 + 2 = 11 octets. The twelfth, 99, is ignored and must not disturb
    // the handle.
    answer.read(hex("01 AABBCCDDEEFF 1234 0007 99"));
    EXPECT_EQ(7, answer.getHandle());
    knxtest::expectInvalidBuffer([&] {
        // Ten octets, so the handle has only one of its two. The same object is used again with
        // different values, which shows what a failed read leaves behind.
        answer.read(hex("03 112233445566 5678 00"));
    });
    // Fields before the cut took the new values.
    EXPECT_EQ(0x03, answer.getFlags());
    EXPECT_EQ(0x5678, answer.getGroupAddress());
    // The earlier successful read doesn't count any more: after a failed one the object is
    // invalid, although some fields are already new.
    EXPECT_FALSE(answer.isValid());

    IndividualAddressSerialNumber_Response_Formatter ia;
    // Six octets are just the serial number, which is enough; the rest then reads as empty.
    ia.read(hex("00C500000001"));
    EXPECT_TRUE(ia.getRest().empty());
    knxtest::expectInvalidBuffer([&] {
        // With five octets the serial number itself is cut short, and that is an error.
        ia.read(hex("00C5000000"));
    });

    AbstractObjectLinkFunction empty;
    // The vector starts with three octets so that the check can tell a write that clears its
    // target from one that leaves it alone.
    Bytes out(3, 1);
    empty.write(out);
    EXPECT_TRUE(out.empty());
}

// Flags share an octet, so a setter has to change its own bit and leave its neighbours as they
// were.
TEST(Payload, FlagSettersKeepTheOtherBits)
{
    WriteObjectLink_Function w;
    w.setFlags(0x03);
    // Clearing bit 0 of 0x03 must leave the delete flag, 0x02, in place.
    w.setSendFlag(false);
    EXPECT_EQ(0x02, w.getFlags());
    w.setFlags(0x01);
    // Setting bit 1 on top of 0x01 gives 0x03, with the send flag kept.
    w.setDeleteFlag(true);
    EXPECT_EQ(0x03, w.getFlags());
    w.setFlags(0x01);
    EXPECT_FALSE(w.isDeleteFlagSet());
    ResponseObjectLink_Function r;
    r.setFlags(0xFE);
    // 0xFE | 0x01 is 0xFF, so bits without a named setter survive too.
    r.setSendFlag(true);
    EXPECT_EQ(0xFF, r.getFlags());

    PropertyValue_Read_Formatter p;
    p.setNumberOfElements(0x1F); // four bits kept
    // Excess bits are cut off, not limited to the maximum: 0xF123 becomes 0x123, where limiting
    // would give 0xFFF.
    p.setStartIndex(0xF123);     // twelve bits kept
    EXPECT_EQ(0x0F, p.getNumberOfElements());
    EXPECT_EQ(0x123, p.getStartIndex());
}

// Checks the packed number and the three octets against each other's layout, then takes the number
// apart again.
TEST(PropertyLocalisationCommand, ValueAndOctets)
{
    struct Row {
        bool disable, start;
        unsigned short channel;
        // Bit 17 is the disable flag, bit 16 the start flag, and the low 16 bits are the channel.
        // For the first row 0x10000 | 0x0102 gives 0x10102.
        unsigned int value;
        const char* octets;
    };
    // The rows cover the four combinations of the two flags. The octets are the packed value, high
    // octet first, so 0x2FFFF becomes 02 FF FF.
    const Row rows[] = {
        {false, true, 0x0102, 0x10102, "01 01 02"},
        {true, false, 0xFFFF, 0x2FFFF, "02 FF FF"},
        {true, true, 0, 0x30000, "03 00 00"},
        {false, false, 0x0100, 0x00100, "00 01 00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.octets);
        // The two flags are neighbouring bool arguments that the compiler can't tell apart. The
        // first two rows set just one of them, so a swap would fail here.
        EXPECT_EQ(row.value, PropertyLocalisationCommand::build(row.disable, row.start, row.channel));
        EXPECT_EQ(hex(row.octets), PropertyLocalisationCommand::buildVector(row.disable, row.start, row.channel));
        // For the first row this gives 0xFFFD0102, from which the getters must still find disable
        // off, start on and channel 0x0102.
        const unsigned int withHighBits = row.value | 0xFFFC0000u; // bits 31..18 are ignored
        EXPECT_EQ(row.disable, PropertyLocalisationCommand::isPhysicalActionDisabled(withHighBits));
        EXPECT_EQ(row.start, PropertyLocalisationCommand::isStarted(withHighBits));
        EXPECT_EQ(row.channel, PropertyLocalisationCommand::getChannelNumber(withHighBits));
    }
}
