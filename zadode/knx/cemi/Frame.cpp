/*
 * Encodes and decodes cEMI data frames and edits the bit fields inside their control and APCI
 * octets. Reading takes the header from the caller's buffer, then cuts out the part that L covers
 * and lets the children and finally the data octets consume it. Writing goes the same way in
 * reverse, with L computed from the sizes of those parts. A flag for the header and the validity
 * of the children together decide whether the frame is valid.
 */
#include "zadode/knx/cemi/Frame.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/cemi/MessageCode.h"

#include <Poco/Exception.h>

namespace zadode {
namespace knx {
namespace cemi {

bool isWellFormedAdditionalInfo(const unsigned char* data, std::size_t size)
{
    std::size_t pos = 0;
    while (pos < size) {
        // A block needs its type and length octets; one stray octet at the end fails here, while
        // empty input never enters the loop and passes.
        if (size - pos < 2)
            return false;
        std::size_t blockLength = data[pos + 1];
        pos += 2;
        // Compares with what is left after the two octets: length 8 in a 10-octet buffer leaves
        // exactly 8 and passes, length 9 fails.
        if (blockLength > size - pos)
            return false;
        pos += blockLength;
    }
    return true;
}

// The header counts as valid from the start, so a frame built for sending needs no read first.
Frame::Frame(bool hasApci)
    : hasApci_(hasApci), headerValid_(true), messageCode_(MessageCode::L_Data_Req), ctrl1_(DefaultControlField1),
      ctrl2_(DefaultControlField2), length_(0), tpci_(0), apci_(0)
{
}

Frame::~Frame() = default;

void Frame::setAdditionalInfoBuffer(const std::vector<unsigned char>& blocks)
{
    if (blocks.size() > MaxAdditionalInfoLength)
        throw Poco::RangeException("Additional information longer than 254 octets");
    // Both checks come before the assignment, so refused blocks leave the old ones in place.
    if (!isWellFormedAdditionalInfo(blocks.data(), blocks.size()))
        throw Poco::InvalidArgumentException("Additional information blocks do not add up");
    additionalInfo_ = blocks;
}

void Frame::setPriority(unsigned char priority)
{
    ctrl1_ = static_cast<unsigned char>((ctrl1_ & ~Ctrl1_PriorityMask) | ((priority & 0x03) << 2));
}

AddressType::Type Frame::getAddressType() const
{
    return (ctrl2_ & Ctrl2_GroupAddress) != 0 ? AddressType::GroupAddress : AddressType::IndividualAddress;
}

void Frame::setHopCount(unsigned char hopCount)
{
    ctrl2_ = static_cast<unsigned char>((ctrl2_ & ~Ctrl2_HopCountMask) | ((hopCount & 0x07) << 4));
}

void Frame::setExtendedFrameFormat(unsigned char format)
{
    ctrl2_ = static_cast<unsigned char>((ctrl2_ & ~Ctrl2_ExtendedFormatMask) | (format & Ctrl2_ExtendedFormatMask));
}

unsigned short Frame::getApci() const
{
    return apci::serviceOf(apci_);
}

void Frame::setApci(unsigned short code)
{
    code &= 0x3FF;
    // With 0x081 stored, setting the group write code 0x080 returns here and keeps data bits 0x01;
    // another service replaces all ten bits.
    if (apci::isShortApci(code) && (code & apci::ShortDataMask) == 0 && apci::serviceOf(apci_) == code)
        return; // same four-bit service: its data bits stay
    apci_ = code;
}

void Frame::setApciData(unsigned char data)
{
    apci_ = static_cast<unsigned short>((apci_ & ~apci::ShortDataMask) | (data & apci::ShortDataMask));
}

bool Frame::isCompressedData() const
{
    return hasApci_ && Formatter::size() == 0 && data_.empty();
}

std::size_t Frame::tpduSize() const
{
    // The qualified call gives the size of the children alone; a plain size() would come back to
    // this method through the override and recurse without end.
    return (hasApci_ ? 2 : 0) + Formatter::size() + data_.size();
}

std::size_t Frame::size() const
{
    // message code, AddIL, ctrl1, ctrl2, source, destination, L
    return 9 + additionalInfo_.size() + tpduSize();
}

bool Frame::isValid() const
{
    return headerValid_ && Formatter::isValid();
}

void Frame::setDefaults()
{
    additionalInfo_.clear();
    ctrl1_ = DefaultControlField1;
    ctrl2_ = DefaultControlField2;
    setSrcAddress(0);
    setDestAddress(0);
    tpci_ = 0;
    apci_ = 0;
    data_.clear();
}

void Frame::prepareRead()
{
    AbstractFrame::prepareRead();
    // Stays false until readImpl has the whole header, so a read that throws midway leaves the
    // frame invalid.
    headerValid_ = false;
}

void Frame::readImpl(Buffer& buffer)
{
    messageCode_ = buffer.getByte();
    std::size_t addIl = buffer.getByte();
    // Read into a local vector and swapped in after the check, so malformed blocks don't replace
    // the stored ones.
    std::vector<unsigned char> additionalInfo;
    buffer.getBytes(additionalInfo, addIl);
    if (!isWellFormedAdditionalInfo(additionalInfo.data(), additionalInfo.size()))
        throw Poco::Exception("Invalid Buffer");
    additionalInfo_.swap(additionalInfo);
    ctrl1_ = buffer.getByte();
    ctrl2_ = buffer.getByte();
    unsigned char address[2];
    buffer.getBytes(address, 2);
    setSrcAddress(static_cast<unsigned short>((address[0] << 8) | address[1]));
    buffer.getBytes(address, 2);
    setDestAddress(static_cast<unsigned short>((address[0] << 8) | address[1]));
    length_ = buffer.getByte();

    // The TPDU: the first TPCI/APCI octet and the L octets behind it.
    Buffer tpdu = buffer.take(static_cast<std::size_t>(length_) + 1);
    // Octets 0x43 0xD5 split into TPCI 0x40 and APCI 0x3D5.
    if (hasApci_) {
        unsigned char first = tpdu.getByte();
        unsigned char second = tpdu.getByte(); // L 0: no APCI, "Invalid Buffer"
        tpci_ = first & 0xFC;
        apci_ = static_cast<unsigned short>(((first & 0x03) << 8) | second);
    }
    headerValid_ = true;
    // Children read from the cut-out TPDU, not from the caller's buffer, so they can't run past L;
    // what they leave becomes the data.
    AbstractFrame::readImpl(tpdu);
    tpdu.getRest(data_);
}

// Checks the lengths before the first octet goes out, so a refused frame writes nothing. A forced
// extended frame type changes only the octet written, not ctrl1_.
void Frame::writeImpl(Buffer& buffer)
{
    std::size_t tpdu = tpduSize();
    // Must precede the subtraction, which would wrap around for 0. It takes a frame without APCI,
    // children and data to get here.
    if (tpdu == 0)
        throw Poco::RangeException("cEMI frame without TPDU");
    std::size_t length = tpdu - 1;
    if (length > MaxLength)
        throw Poco::RangeException("Telegram too long for a cEMI frame");
    length_ = static_cast<unsigned char>(length);

    buffer.putByte(messageCode_);
    buffer.putByte(static_cast<unsigned char>(additionalInfo_.size()));
    buffer.putBytes(additionalInfo_);
    // Frame type follows the length: more than 15 octets need the extended frame.
    buffer.putByte(length > MaxStandardLength ? static_cast<unsigned char>(ctrl1_ & ~Ctrl1_StandardFrame) : ctrl1_);
    buffer.putByte(ctrl2_);
    buffer.putByte(static_cast<unsigned char>(getSrcAddress() >> 8));
    buffer.putByte(static_cast<unsigned char>(getSrcAddress() & 0xFF));
    buffer.putByte(static_cast<unsigned char>(getDestAddress() >> 8));
    buffer.putByte(static_cast<unsigned char>(getDestAddress() & 0xFF));
    buffer.putByte(length_);
    if (hasApci_) {
        buffer.putByte(static_cast<unsigned char>(tpci_ | ((apci_ >> 8) & 0x03))); // TPCI, APCI bits 9..8
        buffer.putByte(static_cast<unsigned char>(apci_ & 0xFF));                  // APCI bits 7..0
    }
    AbstractFrame::writeImpl(buffer);
    buffer.putBytes(data_);
}

} // namespace cemi
} // namespace knx
} // namespace zadode
