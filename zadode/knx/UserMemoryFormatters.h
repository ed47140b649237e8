#ifndef ZADODE_KNX_USERMEMORYFORMATTERS_H
#define ZADODE_KNX_USERMEMORYFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/WordFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// Payload of A_UserMemory_Read: one octet with the address extension (bits
// 19..16 of the address) in the high nibble and the number of octets in the
// low nibble, then address bits 15..0.
class UserMemory_Read_Formatter : public Formatter
{
public:
    UserMemory_Read_Formatter();
    ~UserMemory_Read_Formatter() override;

    // Twenty bits; higher bits are dropped.
    unsigned int getAddress() const;
    void setAddress(unsigned int address);
    // Four bits; higher bits are dropped.
    unsigned char getNumber() const { return extensionAndNumber_.get() & 0x0F; }
    void setNumber(unsigned char number);

private:
    ByteFormatter extensionAndNumber_;
    WordFormatter address_;
};

// Payload of A_UserMemory_Write and A_UserMemory_Response: the read payload,
// then the data octets.
class UserMemory_Data_Formatter : public UserMemory_Read_Formatter
{
public:
    UserMemory_Data_Formatter();
    ~UserMemory_Data_Formatter() override;

    const std::vector<unsigned char>& getData() const { return data_.get(); }
    void setData(const std::vector<unsigned char>& data) { data_.set(data); }

private:
    GreedyFormatter data_;
};

} // namespace knx
} // namespace zadode

#endif
