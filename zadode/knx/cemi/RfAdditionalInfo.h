#ifndef ZADODE_KNX_CEMI_RFADDITIONALINFO_H
#define ZADODE_KNX_CEMI_RFADDITIONALINFO_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/SerialNumberFormatter.h"

#include <vector>

namespace zadode {
namespace knx {
namespace cemi {

class Frame;

// KNX RF medium information, the additional-information block
//   type 0x02 | length 8 | RF-Info | serial number or domain address (6) | LFN
// The six octets are the sender's serial number in a system broadcast and
// the domain address otherwise. Read it from Frame::getAdditionalInfoBuffer().
class RfAdditionalInfo : public Formatter
{
public:
    // Type 0x02, length 8, RF-Info 0x02 (battery ok), six zero octets (the
    // transceiver's own), LFN 0xFF (the transceiver inserts it).
    RfAdditionalInfo();
    ~RfAdditionalInfo() override;

    // Valid when every field was read and the block is of type 0x02, length 8.
    bool isValid() const override;
    void setDefaults() override;

    unsigned char getType() const { return type_.get(); }
    unsigned char getLength() const { return length_.get(); }
    // Passed through as received; the bit meanings are the device monitor's.
    unsigned char getRfInfo() const { return rfInfo_.get(); }
    void setRfInfo(unsigned char rfInfo) { rfInfo_.set(rfInfo); }
    const SixByteArray& getSerialNumber() const { return address_.getSerialNumber(); }
    void setSerialNumber(const SixByteArray& serialNumber) { address_.setSerialNumber(serialNumber); }
    const SixByteArray& getDomainAddress() const { return address_.getSerialNumber(); }
    void setDomainAddress(const SixByteArray& domainAddress) { address_.setSerialNumber(domainAddress); }
    unsigned char getLfn() const { return lfn_.get(); }
    void setLfn(unsigned char lfn) { lfn_.set(lfn); }

private:
    ByteFormatter type_;
    ByteFormatter length_;
    ByteFormatter rfInfo_;
    SerialNumberFormatter address_;
    ByteFormatter lfn_;
};

// For a system-broadcast frame whose additional information starts with
// valid RF information, assigns its six serial-number octets to bytes.
// Otherwise, and on any error, bytes stay as they are. Never throws.
void extractRfAddress(const Frame& frame, std::vector<unsigned char>& bytes) noexcept;

} // namespace cemi
} // namespace knx
} // namespace zadode

#endif
