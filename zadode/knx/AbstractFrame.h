#ifndef ZADODE_KNX_ABSTRACTFRAME_H
#define ZADODE_KNX_ABSTRACTFRAME_H

#include "zadode/knx/Formatter.h"

namespace zadode {
namespace knx {

// A link-layer frame: the two addresses every KNX frame carries, followed by
// the application fields (the composite's children).
class AbstractFrame : public Formatter
{
public:
    AbstractFrame() = default;
    ~AbstractFrame() override;

    unsigned short getSrcAddress() const { return srcAddress_; }
    void setSrcAddress(unsigned short address) { srcAddress_ = address; }
    unsigned short getDestAddress() const { return destAddress_; }
    void setDestAddress(unsigned short address) { destAddress_ = address; }

    void prepareWrite() override;

private:
    unsigned short srcAddress_ = 0;
    unsigned short destAddress_ = 0;
};

} // namespace knx
} // namespace zadode

#endif
