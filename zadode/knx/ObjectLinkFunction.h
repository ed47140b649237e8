#ifndef ZADODE_KNX_OBJECTLINKFUNCTION_H
#define ZADODE_KNX_OBJECTLINKFUNCTION_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/SerialNumberFormatter.h"
#include "zadode/knx/WordFormatter.h"

namespace zadode {
namespace knx {

// Data fields of function property 63 (object links), behind the function
// property's object index, property id and, in the answer, return code.

// The fields shared by the answer and the write command. Registers none of
// them itself: alone it is an empty payload.
class AbstractObjectLinkFunction : public Formatter
{
public:
    static const unsigned char SendFlag = 0x01;
    static const unsigned char DeleteFlag = 0x02;

    AbstractObjectLinkFunction();
    ~AbstractObjectLinkFunction() override;

    unsigned char getFlags() const { return flags_.get(); }
    void setFlags(unsigned char flags) { flags_.set(flags); }
    const SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }
    unsigned short getGroupAddress() const { return groupAddress_.get(); }
    void setGroupAddress(unsigned short groupAddress) { groupAddress_.set(groupAddress); }
    unsigned short getHandle() const { return handle_.get(); }
    void setHandle(unsigned short handle) { handle_.set(handle); }

protected:
    void setFlag(unsigned char mask, bool on);

    ByteFormatter flags_;
    SerialNumberFormatter serialNumber_;
    WordFormatter groupAddress_;
    WordFormatter handle_;
};

// The answer to a read, 11 octets: flags, serial number, group address, handle.
class ResponseObjectLink_Function : public AbstractObjectLinkFunction
{
public:
    ResponseObjectLink_Function();
    ~ResponseObjectLink_Function() override;

    bool isSendFlagSet() const { return (getFlags() & SendFlag) != 0; }
    void setSendFlag(bool on) { setFlag(SendFlag, on); }
};

// The write or delete command, 12 octets: flags, reserved 0, serial number,
// group address, handle.
class WriteObjectLink_Function : public AbstractObjectLinkFunction
{
public:
    WriteObjectLink_Function();
    ~WriteObjectLink_Function() override;

    bool isSendFlagSet() const { return (getFlags() & SendFlag) != 0; }
    void setSendFlag(bool on) { setFlag(SendFlag, on); }
    bool isDeleteFlagSet() const { return (getFlags() & DeleteFlag) != 0; }
    void setDeleteFlag(bool on) { setFlag(DeleteFlag, on); }

private:
    ByteFormatter reserved_;
};

// The read request, 4 octets: reserved 0, handle, iterator.
class ReadObjectLink_Function : public Formatter
{
public:
    ReadObjectLink_Function();
    ~ReadObjectLink_Function() override;

    unsigned short getHandle() const { return handle_.get(); }
    void setHandle(unsigned short handle) { handle_.set(handle); }
    unsigned char getIterator() const { return iterator_.get(); }
    void setIterator(unsigned char iterator) { iterator_.set(iterator); }

private:
    ByteFormatter reserved_;
    WordFormatter handle_;
    ByteFormatter iterator_;
};

} // namespace knx
} // namespace zadode

#endif
