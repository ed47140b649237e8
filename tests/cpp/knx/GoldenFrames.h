/*
 * Pairs hand-written cEMI octets with code that must produce the same octets, as a shared table
 * for the frame tests and the dissector test. The helpers in front fill a frame or telegram, write
 * it into a fresh buffer and return that. goldenFrames() collects them into rows, each with a
 * build function and the header values a decoder should find. Those values are typed out and not
 * computed from the octets, so building, parsing and an outside decoder are checked against the
 * same independent numbers. A new row is picked up by every test that loops over the table.
 */
#ifndef TESTS_KNX_GOLDENFRAMES_H
#define TESTS_KNX_GOLDENFRAMES_H

// The encoded frames of the library's telegrams with their exact octets,
// each with the code that builds it through the frame classes.
#include "KnxTestUtil.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/ApplicationTelegramScaffold.h"
#include "zadode/knx/FunctionPropertyFormatters.h"
#include "zadode/knx/ObjectLinkFunction.h"
#include "zadode/knx/RestartFormatters.h"
#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/GenericTelegram.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/knx/PropertyValueFormatters.h"
#include "zadode/knx/UIntFormatter.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace knxtest {

// The number is the message code and becomes the first octet of the frames: 0x11 for what is sent,
// 0x29 for what is received.
typedef zadode::knx::GenericTelegram<zadode::knx::cemi::Frame, 0x11, false, true> LDataReq;
typedef zadode::knx::GenericTelegram<zadode::knx::cemi::Frame, 0x29, false, true> LDataInd;

// Same layout as the update payload: respErrInd, subType, updateID, data.
class UpdatePayload : public zadode::knx::Formatter
{
public:
    // The registration order gives the octet order, and data has to be last because it takes
    // whatever remains.
    UpdatePayload()
    {
        addFormatter(&respErrInd);
        addFormatter(&subType);
        addFormatter(&updateId);
        addFormatter(&data);
    }
    zadode::knx::ByteFormatter respErrInd;
    zadode::knx::UIntFormatter subType;
    zadode::knx::UIntFormatter updateId;
    zadode::knx::GreedyFormatter data;
};

// The second argument is the service code. Its ten bits end up in the two octets behind L, so
// 0x3F6 appears as 03 F6 in the table.
typedef zadode::knx::ApplicationTelegramScaffold<LDataReq, 0x3F6, UpdatePayload> UpdateRequest;
typedef zadode::knx::ApplicationTelegramScaffold<LDataInd, 0x3F7, UpdatePayload> UpdateResponse;
typedef zadode::knx::ApplicationTelegramScaffold<LDataReq, 0x3E4, zadode::knx::NetworkParameter_Read_Formatter>
    NetworkParameterWriteReq;
typedef zadode::knx::ApplicationTelegramScaffold<LDataInd, 0x3DB, zadode::knx::NetworkParameter_Read_Formatter>
    NetworkParameterResponseInd;
typedef zadode::knx::ApplicationTelegramScaffold<LDataReq, 0x3D5, zadode::knx::PropertyValue_Read_Formatter>
    PropertyValueReadReq;

// Rows are filled by position, so the order of these members is part of how goldenFrames() is
// written; swapping two of the numbers would still compile.
struct GoldenFrame {
    std::string name;
    Bytes octets;
    // Called by the test, not while the table is made, so a failure in building shows up in the
    // test that checks it.
    std::function<Bytes()> build;
    // What a cEMI dissector must read back.
    unsigned char messageCode;
    unsigned short source;
    unsigned short destination;
    int broadcastFlag; // ctrl1 bit 4: 0 system broadcast, 1 broadcast
    int addressType;   // ctrl2 bit 7: 0 individual, 1 group
    // Without the data bits: the octets 00 81 are listed as 0x080.
    unsigned short apci; // service code
};

inline Bytes concat(Bytes a, const Bytes& b)
{
    // The first argument is a copy, so the caller's buffer stays as it was even when both
    // arguments are the same one.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A group telegram as the object server sends it: frame defaults, then
// service, group destination, system broadcast, priority and value.
inline Bytes groupTelegram(unsigned short apci, unsigned short dest, unsigned char priority, bool shortForm,
                           const Bytes& value)
{
    zadode::knx::cemi::Frame f;
    // Has to come first, as it sets both control fields anew and would undo the address type, the
    // broadcast flag and the priority.
    f.setDefaults();
    f.setMessageCode(0x11);
    f.setApci(apci);
    f.setAddressType(zadode::knx::AddressType::getDefaultAddressType(apci));
    // Clears bit 4 and makes 0x9C into 0x8C. With the priority the octet then ends as 0x8C for 3,
    // 0x84 for 1 and 0x80 for 0.
    f.setSystemBroadcastFlag(false);
    f.setDestAddress(dest);
    f.setPriority(priority);
    // The short form puts the value into the APCI octet: 01 with service 0x080 gives 81 and L 1.
    // An empty value counts as 0, which suits a read. The long form adds octets behind it, so 7F
    // gives L 2.
    if (shortForm)
        f.setApciData(value.empty() ? 0 : value[0]);
    else
        f.setData(value);
    Bytes out;
    f.write(out);
    return out;
}

inline Bytes networkParameterWrite(bool broadcast, unsigned short dest, unsigned short objectType,
                                   unsigned char pid, const Bytes& value)
{
    NetworkParameterWriteReq t;
    // A broadcast goes to group address 0 and has E0 as its second control field. Otherwise the
    // telegram's own defaults stay, with 60 for an individual address.
    if (broadcast) {
        t.setAddressType(zadode::knx::AddressType::GroupAddress);
        t.setSystemBroadcastFlag(true);
    }
    t.setDestAddress(dest);
    t.getDataFormatter().setObjectType(objectType);
    t.getDataFormatter().setPropertyId(pid);
    t.getDataFormatter().setTestInfo(value);
    Bytes out;
    t.write(out);
    return out;
}

// Sets no addressing at all, yet the expected octets are 8C E0 with destination 0. System
// broadcast and group address come from the telegram class, unlike in networkParameterWrite.
inline Bytes updateRequest(unsigned int subType, unsigned int updateId, const Bytes& data)
{
    UpdateRequest t;
    t.getDataFormatter().respErrInd.set(0xFF);
    t.getDataFormatter().subType.set(subType);
    t.getDataFormatter().updateId.set(updateId);
    t.getDataFormatter().data.set(data);
    Bytes out;
    t.write(out);
    return out;
}

// 130 octets in all. With the two APCI octets and nine for respErrInd, subType and updateId the
// TPDU has 141, so L is 140 or 0x8C.
inline Bytes blockData()
{
    Bytes data = hex("05 00"); // block number 5, least significant first
    // Counting values, so that a lost or swapped octet changes the result; a constant fill would
    // hide it.
    for (int i = 0; i < 128; ++i)
        data.push_back(static_cast<unsigned char>(i));
    return data;
}

// The dissector test matches its output lines to the rows by index, so the frames have to be
// written in table order. The build functions capture nothing and stay usable wherever the rows
// are copied.
inline std::vector<GoldenFrame> goldenFrames()
{
    using zadode::knx::SixByteArray;
    std::vector<GoldenFrame> rows;

    // Group telegrams of the object server.
    rows.push_back({"GroupValueWrite 6-bit value in the APCI octet", hex("11 00 8C E0 0000 0901 01 00 81"),
                    [] { return groupTelegram(0x080, 0x0901, 3, true, hex("01")); }, 0x11, 0, 0x0901, 0, 1, 0x080});
    // 0x7F needs seven bits and no longer fits beside the service code, so it gets an octet of its
    // own.
    rows.push_back({"GroupValueWrite size code 6 in its own octet", hex("11 00 8C E0 0000 0901 02 00 80 7F"),
                    [] { return groupTelegram(0x080, 0x0901, 3, false, hex("7F")); }, 0x11, 0, 0x0901, 0, 1,
                    0x080});
    rows.push_back({"GroupValueWrite two bytes priority normal", hex("11 00 84 E0 0000 0902 03 00 80 0C 1A"),
                    [] { return groupTelegram(0x080, 0x0902, 1, false, hex("0C 1A")); }, 0x11, 0, 0x0902, 0, 1,
                    0x080});
    // L is 15, from 14 value octets and the APCI octet. That is the most a standard frame can
    // carry, so bit 7 of the first control field stays set.
    rows.push_back({"GroupValueWrite 14-byte value fills a standard frame",
                    hex("11 00 8C E0 0000 0A03 0F 00 80 0102030405060708090A0B0C0D0E"),
                    [] { return groupTelegram(0x080, 0x0A03, 3, false, hex("0102030405060708090A0B0C0D0E")); },
                    0x11, 0, 0x0A03, 0, 1, 0x080});
    rows.push_back({"GroupValueRead", hex("11 00 8C E0 0000 0901 01 00 00"),
                    [] { return groupTelegram(0x000, 0x0901, 3, true, Bytes()); }, 0x11, 0, 0x0901, 0, 1, 0x000});
    // No value is given, so the low bits stay 0 and the service code 0x040 stands alone; priority
    // 0 leaves just 0x80 in the first control field.
    rows.push_back({"GroupValueResponse unset short value priority system", hex("11 00 80 E0 0000 0901 01 00 40"),
                    [] { return groupTelegram(0x040, 0x0901, 0, true, Bytes()); }, 0x11, 0, 0x0901, 0, 1, 0x040});

    // Unconfigured-device search: property 11 read to the RF default address.
    rows.push_back({"PropertyValueRead serial number to 0x05FF", hex("11 00 9C 60 0000 05FF 05 03 D5 00 0B 10 01"),
                    [] {
                        PropertyValueReadReq t;
                        t.setDestAddress(0x05FF);
                        t.getDataFormatter().setObjectIndex(0);
                        t.getDataFormatter().setPropertyId(11);
                        // The number of elements takes the upper four bits and the start index the
                        // lower twelve of two shared octets, so 1 and 1 become 10 01.
                        t.getDataFormatter().setNumberOfElements(1);
                        t.getDataFormatter().setStartIndex(1);
                        Bytes out;
                        t.write(out);
                        return out;
                    },
                    0x11, 0, 0x05FF, 1, 0, 0x3D5});

    // Localisation mode by broadcast, localisation command to one device.
    rows.push_back({"NetworkParameterWrite localisation mode on", hex("11 00 9C E0 0000 0000 05 03 E4 0012 3C 01"),
                    [] { return networkParameterWrite(true, 0, 18, 60, hex("01")); }, 0x11, 0, 0, 1, 1, 0x3E4});
    // Differs from the row before in the last octet alone. The object type 18 takes two octets,
    // 0012, and the property 60 one, 3C.
    rows.push_back({"NetworkParameterWrite localisation mode off", hex("11 00 9C E0 0000 0000 05 03 E4 0012 3C 00"),
                    [] { return networkParameterWrite(true, 0, 18, 60, hex("00")); }, 0x11, 0, 0, 1, 1, 0x3E4});
    // 1.1.5 is 0x1105: four bits each for the first two numbers and eight for the last.
    rows.push_back({"NetworkParameterWrite localisation command to 1.1.5",
                    hex("11 00 9C 60 0000 1105 07 03 E4 0012 3E 01 01 02"),
                    [] { return networkParameterWrite(false, 0x1105, 18, 62, hex("01 01 02")); }, 0x11, 0, 0x1105, 1,
                    0, 0x3E4});
    rows.push_back({"NetworkParameterResponse localisation report from 1.1.5",
                    hex("29 00 9C E0 1105 0000 07 03 DB 0012 3D 00 12 34"),
                    [] {
                        NetworkParameterResponseInd t;
                        t.setSrcAddress(0x1105);
                        // The destination is left at 0 and the broadcast flag at its default, so
                        // with the group address type this is a broadcast with 9C E0.
                        t.setAddressType(zadode::knx::AddressType::GroupAddress);
                        t.getDataFormatter().setObjectType(18);
                        t.getDataFormatter().setPropertyId(61);
                        t.getDataFormatter().setTestInfo(hex("00 12 34"));
                        Bytes out;
                        t.write(out);
                        return out;
                    },
                    0x29, 0x1105, 0, 1, 1, 0x3DB});

    // Standby on, hand-built: RF information and an extended control field.
    rows.push_back({"Standby on with RF additional information",
                    hex("11 0A 02 08 02 0A0B0C0D0E0F 06 2C E0 1105 0000 0F 03 E4 C351 48 010203040506 02 00000000"),
                    [] {
                        // The block is written on its own first, because the telegram takes
                        // additional information as finished octets. Two octets of type and length
                        // and eight of content make the 0A in front of it.
                        zadode::knx::cemi::RfAdditionalInfo rf;
                        rf.setRfInfo(0x02);
                        rf.setSerialNumber(SixByteArray(hex("0A 0B 0C 0D 0E 0F")));
                        rf.setLfn(0x06);
                        Bytes info;
                        rf.write(info);
                        NetworkParameterWriteReq t;
                        t.setAdditionalInfoBuffer(info);
                        // L is 15 here, which a standard frame could hold, so the extended format
                        // must be asked for. From 0x9C this clears 0x80, the repeat flag adds 0x20
                        // and the system broadcast clears 0x10, which leaves 0x2C.
                        t.setExtendedFrame(true);
                        t.setRepeatFlag(true);
                        t.setSystemBroadcastFlag(false);
                        t.setAddressType(zadode::knx::AddressType::GroupAddress);
                        t.setSrcAddress(0x1105);
                        // 50001 is C351 in the octets, and the property 72 is 48.
                        t.getDataFormatter().setObjectType(50001);
                        t.getDataFormatter().setPropertyId(72);
                        t.getDataFormatter().setTestInfo(hex("01 02 03 04 05 06 02 00 00 00 00"));
                        Bytes out;
                        t.write(out);
                        return out;
                    },
                    0x11, 0x1105, 0, 0, 1, 0x3E4});

    // Update telegrams: version request, and a block with its 141-octet TPDU.
    rows.push_back({"Update version request", hex("11 00 8C E0 0000 0000 0A 03 F6 FF 00000010 12345601"),
                    [] { return updateRequest(0x10, 0x12345601, Bytes()); }, 0x11, 0, 0, 0, 1, 0x3F6});
    // The first control field is 0C and not 8C as in the row before: no one sets the extended
    // format, it follows from the length.
    rows.push_back({"Update block data in an extended frame",
                    concat(hex("11 00 0C E0 0000 0000 8C 03 F6 FF 0000001F 12345601"), blockData()),
                    [] { return updateRequest(0x1F, 0x12345601, blockData()); }, 0x11, 0, 0, 0, 1, 0x3F6});

    // Kit services with a short APCI, a ten-bit one from the 0x2C0 range, restart.
    rows.push_back({"FunctionPropertyCommand object link read", hex("11 00 9C 60 0000 1105 07 02 C7 05 3F 00 1234 05"),
                    [] {
                        // The function's own data is written first and then passed on as plain
                        // octets: a leading 00, the handle as 1234 and the iterator as 05. The
                        // command puts object index 05 and property 3F in front, which gives L 7.
                        zadode::knx::ReadObjectLink_Function link;
                        link.setHandle(0x1234);
                        link.setIterator(5);
                        Bytes data;
                        link.write(data);
                        zadode::knx::ApplicationTelegramScaffold<LDataReq, 0x2C7,
                                                                 zadode::knx::FunctionProperty_Command_Formatter>
                            t;
                        t.setDestAddress(0x1105);
                        t.getDataFormatter().setObjectIndex(5);
                        t.getDataFormatter().setPropertyId(63);
                        t.getDataFormatter().setData(data);
                        Bytes out;
                        t.write(out);
                        return out;
                    },
                    0x11, 0, 0x1105, 1, 0, 0x2C7});
    rows.push_back({"IndividualAddressWrite by broadcast", hex("11 00 9C E0 0000 0000 03 00 C0 1105"),
                    [] {
                        zadode::knx::ApplicationTelegramScaffold<LDataReq, 0x0C0,
                                                                 zadode::knx::IndividualAddress_Write_Formatter>
                            t;
                        // The address to assign is payload; the destination stays 0. Group address
                        // and broadcast come from the telegram class, with bit 4 set, so this is
                        // 9C and no system broadcast.
                        t.getDataFormatter().setIndividualAddress(0x1105);
                        Bytes out;
                        t.write(out);
                        return out;
                    },
                    0x11, 0, 0, 1, 1, 0x0C0});
    rows.push_back({"DomainAddressSelectiveRead over the whole range",
                    hex("11 00 8C E0 0000 0000 0E 03 E3 02 000000000000 FFFFFFFFFFFF"),
                    [] {
                        zadode::knx::ApplicationTelegramScaffold<LDataReq, 0x3E3,
                                                                 zadode::knx::DomainAddressSelective_Read_Formatter>
                            t;
                        // The type octet and two addresses of six octets make 13, and the APCI
                        // octet brings L to 14. As with the update telegrams, the class itself
                        // chooses system broadcast, hence 8C.
                        t.getDataFormatter().setType(2);
                        t.getDataFormatter().setStartDomainAddress(SixByteArray(Bytes(6, 0x00)));
                        t.getDataFormatter().setEndDomainAddress(SixByteArray(Bytes(6, 0xFF)));
                        Bytes out;
                        t.write(out);
                        return out;
                    },
                    0x11, 0, 0, 0, 1, 0x3E3});
    rows.push_back({"Restart master reset", hex("11 00 9C 60 0000 1105 03 03 81 02 00"),
                    [] {
                        zadode::knx::ApplicationTelegramScaffold<LDataReq, 0x381,
                                                                 zadode::knx::Restart_MasterReset_Formatter>
                            t;
                        t.setDestAddress(0x1105);
                        // The second payload octet is not set and goes out as 00. The service code
                        // 0x381 has its lowest bit set, which has to survive as part of the code
                        // and not be taken for a short value.
                        t.getDataFormatter().setEraseCode(2);
                        Bytes out;
                        t.write(out);
                        return out;
                    },
                    0x11, 0, 0x1105, 1, 0, 0x381});
    return rows;
}

} // namespace knxtest

#endif
