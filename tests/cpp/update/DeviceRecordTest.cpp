// The per-device record: error word, setters, response take-over, bitmap rebuild.
#include "updateClient/CDevice.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <gtest/gtest.h>

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<unsigned short> Blocks;

// Six octets, the only length that the octet form of the serial number setter takes; the tests
// below compare against it to see that a refused value left it alone.
const Bytes Serial{0x00, 0xFA, 0x11, 0x22, 0x33, 0x44};

TEST(DeviceRecord, DefaultAndIdentifiedRecordsStartWithTheirErrorWords)
{
    CDevice d;
    EXPECT_EQ(d.getErrorInd(), 0x414Fu);
    EXPECT_FALSE(d.getInitialized());
    EXPECT_FALSE(d.deviceAvail());
    EXPECT_EQ(d.getHwVersion(), Bytes(6, 0));
    EXPECT_EQ(d.getUpdStackVer(), Bytes(6, 0));
    EXPECT_TRUE(d.getActiveStack().empty());
    // Until an answer is taken over the response code reads as a timeout, so silence from the
    // device cannot pass for success.
    EXPECT_EQ(d.getRespErrorInd(), REQ_ERR_TIME_OUT);
    EXPECT_EQ(d.getUpdateCond(), 0u);
    EXPECT_TRUE(d.getUpdateMember());

    CDevice id(Serial, 0x1105);
    // This is 0x414F without 0x0001 and 0x0002, the bits for a missing serial number and a missing
    // individual address, both given to the constructor.
    EXPECT_EQ(id.getErrorInd(), 0x414Cu);
    id.setUpdateID(0x12345600);
    id.setDomainAddress(Bytes{0, 0, 0xDE, 0xAD, 0, 1});
    // Update ID and domain address together clear 0x0144. 0x4000 stays until an active stack is
    // set, and neither it nor 0x0008 keeps the record from counting as initialized.
    EXPECT_EQ(id.getErrorInd(), 0x4008u);
    EXPECT_TRUE(id.getInitialized());
}

TEST(DeviceRecord, SixByteSettersRefuseOtherLengthsAndTextsFillWithZeros)
{
    CDevice d(Serial, 0x1105);
    EXPECT_FALSE(d.setSerialNumber(Bytes(5, 1)));
    EXPECT_FALSE(d.setSerialNumber(Bytes(7, 1)));
    EXPECT_EQ(d.getSerialNumber(), Serial);
    EXPECT_EQ(d.getErrorInd() & 0x0001, 0u); // refreshed from the kept 6 bytes
    EXPECT_TRUE(d.setSerialNumber(std::string()));
    EXPECT_EQ(d.getSerialNumber(), Bytes(6, 0));
    // The text form is lenient where the octet form is strict: blanks are skipped, short input is
    // filled up at the end and long input is cut after six octets.
    EXPECT_TRUE(d.setSerialNumber(std::string("12 34")));
    EXPECT_EQ(d.getSerialNumber(), (Bytes{0x12, 0x34, 0, 0, 0, 0}));
    EXPECT_TRUE(d.setSerialNumber(std::string("0102030405060708")));
    EXPECT_EQ(d.getSerialNumber(), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(DeviceRecord, ActiveStackTakesOnlyTheTwoPatterns)
{
    CDevice d;
    EXPECT_TRUE(d.setActiveStack(Bytes{0x55, 0xAA, 0x55, 0xAA}));
    EXPECT_EQ(d.getErrorInd() & 0x4000, 0u);
    EXPECT_FALSE(d.setActiveStack(Bytes{0, 0, 0, 0}));
    EXPECT_EQ(d.getActiveStack(), (Bytes{0x55, 0xAA, 0x55, 0xAA}));
    // The bit follows the last attempt, not the stored value: a refused pattern raises it again
    // although the valid one is kept.
    EXPECT_NE(d.getErrorInd() & 0x4000, 0u);
    EXPECT_TRUE(d.setActiveStack(std::string("aa55aa55")));
    EXPECT_EQ(d.getActiveStack(), (Bytes{0xAA, 0x55, 0xAA, 0x55}));
}

TEST(DeviceRecord, AddressZeroKeepsTheOldOneAndBitMaskMarksAvailability)
{
    CDevice d(Serial, 0x1105);
    d.setIndividualAddress(0);
    EXPECT_EQ(d.getIndividualAddress(), 0x1105);
    d.setUpdateID(0xABCDEF01);
    EXPECT_EQ(d.getErrorInd() & 0x0002, 0u); // refreshed: the stored address is not 0
    d.setDeviceBitMask(0x04);
    // The mask replaces the lowest octet of the update ID instead of being ORed into it: 01
    // becomes 04, not 05. The upper three octets are untouched.
    EXPECT_EQ(d.getUpdateID(), 0xABCDEF04u);
    EXPECT_TRUE(d.deviceAvail());
    d.clearDeviceBitMask();
    EXPECT_EQ(d.getUpdateID(), 0xABCDEF00u);
    EXPECT_FALSE(d.deviceAvail());
}

// Image check bitmaps: bit 7 of octet i is block 8i; only blocks of the area count.
TEST(DeviceRecord, ImageCheckRebuildsTheMissingList)
{
    struct Case {
        unsigned int blocks;
        Bytes bitmap;
        Blocks old;
        Blocks expected;
    };
    // A set bit means the block has arrived. In the first case 0x7F lacks bit 7 in octet 1, so
    // block 8 * 1 + 0 = 8 is missing. In the third, old entry 3 goes because its bit is set, while
    // 20 lies outside the eight blocks covered.
    const Case cases[] = {
        {16, {0xFF, 0x7F}, {}, {8}},
        {10, {0xFF, 0x00}, {}, {8, 9}},       // padding bits of the last octet are not blocks
        {8, {0xFF}, {3, 20}, {20}},           // old entries beyond the bitmap stay
        {3, {0x00}, {}, {0, 1, 2}},
        {16, {0xFF, 0xFF}, {4}, {}},
    };
    for (const Case& c : cases) {
        CDevice stored;
        stored.setNumBlocksTrans(c.blocks);
        for (unsigned short b : c.old)
            stored.blocksWithTransmissionErrorsPushBack(b);
        CDevice answer;
        answer.setBlockTransState(c.bitmap);
        // The answer brings only the bitmap; the block count that limits it and the old list come
        // from the stored record.
        stored.deviceSetUpdateImageCheckResp(&answer);
        EXPECT_EQ(stored.getBlocksWithTransmissionErrors(), c.expected) << "blocks " << c.blocks;
        EXPECT_EQ(stored.getUpdateCond(), UPDATE_IMAGE_CHECK_RESP);
        EXPECT_EQ(stored.getBlockTransState(), c.bitmap);
    }
}

TEST(DeviceRecord, AcknowledgedCorrectionRemovesTheFirstEntryOnly)
{
    CDevice d;
    for (unsigned short b : {5, 9, 5})
        d.blocksWithTransmissionErrorsPushBack(b);
    CDevice answer;
    answer.setRecvdCurrBlockNo(5);
    d.deviceSetUpdateBlockDataResp(&answer);
    d.setRespErrorInd(0xA8);
    // With an error code the list must stay whole, so that block 5 is still due for correction.
    EXPECT_FALSE(d.evalCorrectTransmissionErrorsResp());
    EXPECT_EQ(d.getBlocksWithTransmissionErrors(), (Blocks{5, 9, 5}));
    d.setRespErrorInd(REQ_NO_ERR);
    // The block number taken over earlier is still held, so changing the code is enough. One
    // acknowledgement settles one entry: the second 5 remains.
    EXPECT_TRUE(d.evalCorrectTransmissionErrorsResp());
    EXPECT_EQ(d.getBlocksWithTransmissionErrors(), (Blocks{9, 5}));
    EXPECT_EQ(d.getUpdateCond(), UPDATE_CORRECT_TRANS_ERRS_EVALUATED);
}

TEST(DeviceRecord, ClearingAndTakeOverSetTheConditions)
{
    CDevice d(Serial, 0x1105);
    d.deviceClearResetReq(UPDATE_RESET_REQ);
    EXPECT_EQ(d.getUpdateCond(), UPDATE_RESET_REQ);
    EXPECT_EQ(d.getRespErrorInd(), REQ_ERR_TIME_OUT);

    CDevice answer;
    answer.setActiveStack(Bytes{0xAA, 0x55, 0xAA, 0x55});
    // The request code selects the step: the condition moves on to the matching response value
    // here, and to the evaluated one in evalTransResp().
    d.deviceSetTransResp(&answer, UPDATE_STACK_TRANS_UPD_REQ);
    EXPECT_EQ(d.getUpdateCond(), UPDATE_STACK_TRANS_UPD_RESP);
    EXPECT_EQ(d.getActiveStack(), (Bytes{0xAA, 0x55, 0xAA, 0x55}));
    d.setRespErrorInd(REQ_NO_ERR);
    EXPECT_TRUE(d.evalTransResp(UPDATE_STACK_TRANS_UPD_REQ));
    EXPECT_EQ(d.getUpdateCond(), UPDATE_STACK_TRANS_UPD_EVALUATED);

    d.blocksWithTransmissionErrorsPushBack(1);
    d.setBlockTransState(Bytes{1});
    // A new start must drop both the missing list and the bitmap, or results of an earlier
    // transfer would count against the new one.
    d.deviceClearUpdateStartReq(UPDATE_START_REQ);
    EXPECT_TRUE(d.getBlocksWithTransmissionErrors().empty());
    EXPECT_EQ(d.getSizeBlockTransState(), 0u);
}

TEST(DeviceRecord, CopyTakesPartAgainAssignmentKeepsTheFlag)
{
    CDevice src(Serial, 0x1105);
    src.setNumBlocksTrans(12);
    src.setUpdateMember(false);
    CDevice copy(src);
    // The source's flag is false, so the copy constructor sets it afresh while carrying the block
    // count over; assignment below takes the flag as it is.
    EXPECT_TRUE(copy.getUpdateMember());
    EXPECT_EQ(copy.getNumBlocksTrans(), 12u);
    CDevice assigned;
    assigned = src;
    EXPECT_FALSE(assigned.getUpdateMember());
    EXPECT_EQ(assigned.getSerialNumber(), Serial);
}

} // namespace
