#ifndef ZADODE_KNX_CEMI_FRAME_H
#define ZADODE_KNX_CEMI_FRAME_H

#include "zadode/knx/AbstractFrame.h"
#include "zadode/knx/AddressType.h"
#include "zadode/knx/BroadcastType.h"

#include <vector>

namespace zadode {
namespace knx {
namespace cemi {

// A cEMI L_Data message, the one encoder and decoder of the library:
//
//   message code | AddIL | additional info (AddIL octets) | ctrl1 | ctrl2 |
//   source (2) | destination (2) | L | TPCI/APCI (2) | application fields
//
// L counts the octets after the first TPCI/APCI octet and is set on writing.
// The application fields are the composite's children, followed by the
// frame's own data octets (getData/setData): a plain frame without children
// keeps every octet behind the APCI octet there.
//
// Reading is bounded by L: octets behind the TPDU are ignored, a TPDU shorter
// than L says raises "Invalid Buffer". A frame built without TPCI/APCI
// (hasApci false) hands the whole TPDU to its children.
class Frame : public AbstractFrame
{
public:
    // Control field 1.
    static const unsigned char Ctrl1_StandardFrame = 0x80;
    static const unsigned char Ctrl1_Repeat = 0x20;
    static const unsigned char Ctrl1_Broadcast = 0x10;
    static const unsigned char Ctrl1_PriorityMask = 0x0C;
    static const unsigned char Ctrl1_AckRequest = 0x02;
    static const unsigned char Ctrl1_Confirm = 0x01;
    // Control field 2.
    static const unsigned char Ctrl2_GroupAddress = 0x80;
    static const unsigned char Ctrl2_HopCountMask = 0x70;
    static const unsigned char Ctrl2_ExtendedFormatMask = 0x0F;
    // Defaults: standard frame, broadcast, priority low; individual, hop count 6.
    static const unsigned char DefaultControlField1 = 0x9C;
    static const unsigned char DefaultControlField2 = 0x60;
    // Largest L of a standard frame, and of any frame.
    static const unsigned int MaxStandardLength = 15;
    static const unsigned int MaxLength = 254;
    static const unsigned int MaxAdditionalInfoLength = 254;

    // Priorities (ctrl1 bits 3..2).
    enum Priority { PrioritySystem = 0, PriorityNormal = 1, PriorityUrgent = 2, PriorityLow = 3 };

    explicit Frame(bool hasApci = true);
    ~Frame() override;

    unsigned char getMessageCode() const { return messageCode_; }
    void setMessageCode(unsigned char code) { messageCode_ = code; }

    // The additional information without its length octet: type-length-data
    // blocks. Empty when there is none. The setter refuses blocks that do not
    // add up (Poco::InvalidArgumentException) and more than 254 octets.
    const std::vector<unsigned char>& getAdditionalInfoBuffer() const { return additionalInfo_; }
    void setAdditionalInfoBuffer(const std::vector<unsigned char>& blocks);
    void clearAdditionalInfo() { additionalInfo_.clear(); }

    unsigned char getControlField1() const { return ctrl1_; }
    void setControlField1(unsigned char value) { ctrl1_ = value; }
    // Frame type: written as extended whenever L exceeds 15.
    bool isExtendedFrame() const { return (ctrl1_ & Ctrl1_StandardFrame) == 0; }
    void setExtendedFrame(bool extended) { setBit(ctrl1_, Ctrl1_StandardFrame, !extended); }
    bool getRepeatFlag() const { return (ctrl1_ & Ctrl1_Repeat) != 0; }
    void setRepeatFlag(bool flag) { setBit(ctrl1_, Ctrl1_Repeat, flag); }
    // Bit 4: false marks a system broadcast, true an ordinary broadcast.
    bool getSystemBroadcastFlag() const { return (ctrl1_ & Ctrl1_Broadcast) != 0; }
    void setSystemBroadcastFlag(bool flag) { setBit(ctrl1_, Ctrl1_Broadcast, flag); }
    bool isSystemBroadcast() const { return !getSystemBroadcastFlag(); }
    // Keeps the two low bits of the value.
    unsigned char getPriority() const { return static_cast<unsigned char>((ctrl1_ & Ctrl1_PriorityMask) >> 2); }
    void setPriority(unsigned char priority);
    bool getAckRequest() const { return (ctrl1_ & Ctrl1_AckRequest) != 0; }
    void setAckRequest(bool flag) { setBit(ctrl1_, Ctrl1_AckRequest, flag); }
    // In an L_Data.con: set for a negative confirmation.
    bool getConfirmFlag() const { return (ctrl1_ & Ctrl1_Confirm) != 0; }
    void setConfirmFlag(bool flag) { setBit(ctrl1_, Ctrl1_Confirm, flag); }

    unsigned char getControlField2() const { return ctrl2_; }
    void setControlField2(unsigned char value) { ctrl2_ = value; }
    AddressType::Type getAddressType() const;
    void setAddressType(AddressType::Type type) { setBit(ctrl2_, Ctrl2_GroupAddress, type == AddressType::GroupAddress); }
    // Keeps the three low bits of the value.
    unsigned char getHopCount() const { return static_cast<unsigned char>((ctrl2_ & Ctrl2_HopCountMask) >> 4); }
    void setHopCount(unsigned char hopCount);
    unsigned char getExtendedFrameFormat() const { return ctrl2_ & Ctrl2_ExtendedFormatMask; }
    void setExtendedFrameFormat(unsigned char format);

    // L of the last frame read or written.
    unsigned char getLength() const { return length_; }

    bool hasApci() const { return hasApci_; }
    // Transport control: the six high bits of the first TPCI/APCI octet
    // (0 for connectionless data).
    unsigned char getTpci() const { return tpci_; }
    void setTpci(unsigned char tpci) { tpci_ = tpci & 0xFC; }
    // The service code: for the four-bit services (group values and the
    // like) without their six data bits, else all ten bits.
    unsigned short getApci() const;
    // All ten bits as they are on the wire.
    unsigned short getRawApci() const { return apci_; }
    // Sets the ten bits. A four-bit service code with its data bits 0 keeps
    // the data bits already set for that same service.
    void setApci(unsigned short apci);
    // The six data bits of the APCI octet.
    unsigned char getApciData() const { return static_cast<unsigned char>(apci_ & 0x3F); }
    void setApciData(unsigned char data);
    // The value sits in the APCI octet: no octet follows it (L is 1).
    bool isCompressedData() const;

    // Octets behind the APCI octet that follow the children.
    const std::vector<unsigned char>& getData() const { return data_; }
    void setData(const std::vector<unsigned char>& data) { data_ = data; }

    std::size_t size() const override;
    bool isValid() const override;
    // No additional information, ctrl1 0x9C, ctrl2 0x60, addresses 0,
    // TPCI and APCI 0, no data. The message code and the children stay.
    void setDefaults() override;
    void prepareRead() override;
    void readImpl(Buffer& buffer) override;
    void writeImpl(Buffer& buffer) override;

private:
    static void setBit(unsigned char& field, unsigned char mask, bool on)
    {
        field = on ? static_cast<unsigned char>(field | mask) : static_cast<unsigned char>(field & ~mask);
    }
    std::size_t tpduSize() const;

    bool hasApci_;
    bool headerValid_;
    unsigned char messageCode_;
    std::vector<unsigned char> additionalInfo_;
    unsigned char ctrl1_;
    unsigned char ctrl2_;
    unsigned char length_;
    unsigned char tpci_;
    unsigned short apci_;
    std::vector<unsigned char> data_;
};

// True when the octets are a sequence of complete type-length-data blocks.
bool isWellFormedAdditionalInfo(const unsigned char* data, std::size_t size);

} // namespace cemi
} // namespace knx
} // namespace zadode

#endif
