#ifndef ZADODE_KNX_GENERICTELEGRAM_H
#define ZADODE_KNX_GENERICTELEGRAM_H

#include "zadode/knx/BaseTelegramFormatter.h"

namespace zadode {
namespace knx {

// A frame of kind FrameT with a message code.
//
//   MsgCode         the message code set at construction (0x11 L_Data.req,
//                   0x29 L_Data.ind, ...).
//   AnyMessageCode  false: a read telegram is valid only with MsgCode;
//                   true: any message code reads valid (getMessageCode tells).
//   HasApci         true: the frame has its TPCI/APCI octets before the
//                   application fields; false: the application fields (for
//                   example getGreedyFormatter) take the whole TPDU.
//
// <cemi::Frame, 0, true, false> reads any cEMI L_Data frame;
// <cemi::Frame, 0x11, false, true> is an L_Data.req, <..., 0x29, ...> an
// L_Data.ind.
template <class FrameT, unsigned char MsgCode, bool AnyMessageCode, bool HasApci>
class GenericTelegram : public FrameT, public BaseTelegramFormatter
{
public:
    static const unsigned char MessageCode = MsgCode;

    GenericTelegram() : FrameT(HasApci) { FrameT::setMessageCode(MsgCode); }
    ~GenericTelegram() override {}

    void setMessageCode(unsigned char code) override { FrameT::setMessageCode(code); }
    unsigned char getMessageCode() const override { return FrameT::getMessageCode(); }

    bool isValid() const override
    {
        return FrameT::isValid() && (AnyMessageCode || FrameT::getMessageCode() == MsgCode);
    }
};

} // namespace knx
} // namespace zadode

#endif
