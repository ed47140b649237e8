#ifndef ZADODE_KNX_RESTARTFORMATTERS_H
#define ZADODE_KNX_RESTARTFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/WordFormatter.h"

namespace zadode {
namespace knx {

// Payload of the master-reset A_Restart (0x381): erase code, channel number.
// The basic restart (0x380) has no payload.
class Restart_MasterReset_Formatter : public Formatter
{
public:
    Restart_MasterReset_Formatter();
    ~Restart_MasterReset_Formatter() override;

    unsigned char getEraseCode() const { return eraseCode_.get(); }
    void setEraseCode(unsigned char value) { eraseCode_.set(value); }
    unsigned char getChannelNumber() const { return channelNumber_.get(); }
    void setChannelNumber(unsigned char value) { channelNumber_.set(value); }

private:
    ByteFormatter eraseCode_;
    ByteFormatter channelNumber_;
};

// Payload of A_Restart_Response (0x3A1): error code, process time (2).
class Restart_Response_Formatter : public Formatter
{
public:
    Restart_Response_Formatter();
    ~Restart_Response_Formatter() override;

    unsigned char getErrorCode() const { return errorCode_.get(); }
    void setErrorCode(unsigned char value) { errorCode_.set(value); }
    unsigned short getProcessTime() const { return processTime_.get(); }
    void setProcessTime(unsigned short value) { processTime_.set(value); }

private:
    ByteFormatter errorCode_;
    WordFormatter processTime_;
};

} // namespace knx
} // namespace zadode

#endif
