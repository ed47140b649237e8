/*
 * Lays out the RF medium block as five child fields in wire order and pulls the sender's serial
 * number out of a received frame. The extraction parses the frame's additional information from
 * its first octet, so only a leading RF block is found.
 */
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/MessageCode.h"

namespace zadode {
namespace knx {
namespace cemi {

RfAdditionalInfo::RfAdditionalInfo()
{
    addFormatter(&type_);
    addFormatter(&length_);
    addFormatter(&rfInfo_);
    addFormatter(&address_);
    addFormatter(&lfn_);
    setDefaults();
}

RfAdditionalInfo::~RfAdditionalInfo() = default;

bool RfAdditionalInfo::isValid() const
{
    // A read overwrites the default type and length, so they are compared again here to reject a
    // block of another kind.
    return Formatter::isValid() && type_.get() == AdditionalInfoType_RfMedium &&
           length_.get() == AdditionalInfoLength_RfMedium;
}

void RfAdditionalInfo::setDefaults()
{
    type_.set(AdditionalInfoType_RfMedium);
    length_.set(AdditionalInfoLength_RfMedium);
    rfInfo_.set(0x02);
    address_.setSerialNumber(SixByteArray());
    lfn_.set(0xFF);
}

void extractRfAddress(const Frame& frame, std::vector<unsigned char>& bytes) noexcept
{
    try {
        // In other frames the same six octets hold a domain address, not a serial number.
        if (!frame.isSystemBroadcast())
            return;
        const std::vector<unsigned char>& info = frame.getAdditionalInfoBuffer();
        if (info.empty())
            return;
        RfAdditionalInfo rf;
        rf.read(info);
        if (rf.isValid())
            bytes = rf.getSerialNumber().toVector();
    } catch (...) {
        // Short or foreign additional information: nothing to extract.
    }
}

} // namespace cemi
} // namespace knx
} // namespace zadode
