// The single-field formatters: byte, word, 32-bit word, greedy rest, six bytes.
#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/SerialNumberFormatter.h"
#include "zadode/knx/UIntFormatter.h"
#include "zadode/knx/WordFormatter.h"

namespace zadode {
namespace knx {

void ByteFormatter::readImpl(Buffer& buffer)
{
    value_ = buffer.getByte();
    // Reached only once getByte has returned, so a read that ends in an exception does not mark
    // the field valid.
    markValid();
}

void ByteFormatter::writeImpl(Buffer& buffer)
{
    buffer.putByte(value_);
}

void WordFormatter::readImpl(Buffer& buffer)
{
    unsigned char octets[2];
    buffer.getBytes(octets, sizeof octets);
    // Most significant octet first: 12 34 reads as 0x1234, whatever the byte order of the host.
    value_ = static_cast<unsigned short>((octets[0] << 8) | octets[1]);
    markValid();
}

void WordFormatter::writeImpl(Buffer& buffer)
{
    // The inverse of readImpl: 0x1234 goes out as 12 34.
    const unsigned char octets[2] = {static_cast<unsigned char>(value_ >> 8),
                                     static_cast<unsigned char>(value_ & 0xFF)};
    buffer.putBytes(octets, sizeof octets);
}

void UIntFormatter::readImpl(Buffer& buffer)
{
    unsigned char octets[4];
    buffer.getBytes(octets, sizeof octets);
    // The casts come before the shifts because an octet promotes to signed int, where 0x80 << 24
    // would overflow with 32 bits. Octets 01 02 03 04 give 0x01020304.
    value_ = (static_cast<unsigned int>(octets[0]) << 24) | (static_cast<unsigned int>(octets[1]) << 16) |
             (static_cast<unsigned int>(octets[2]) << 8) | octets[3];
    markValid();
}

void UIntFormatter::writeImpl(Buffer& buffer)
{
    const unsigned char octets[4] = {
        static_cast<unsigned char>(value_ >> 24), static_cast<unsigned char>((value_ >> 16) & 0xFF),
        static_cast<unsigned char>((value_ >> 8) & 0xFF), static_cast<unsigned char>(value_ & 0xFF)};
    buffer.putBytes(octets, sizeof octets);
}

void GreedyFormatter::readImpl(Buffer& buffer)
{
    // Takes everything up to the end of the buffer, so a field registered behind this one would
    // find no octets left.
    buffer.getRest(data_);
    markValid();
}

void GreedyFormatter::writeImpl(Buffer& buffer)
{
    // No length goes out with the data; the reader finds its end by the end of the buffer.
    buffer.putBytes(data_);
}

void SerialNumberFormatter::readImpl(Buffer& buffer)
{
    // Read into a scratch copy: a short buffer leaves the old value intact.
    SixByteArray value;
    buffer.getBytes(value.data(), SixByteArray::Size);
    value_ = value;
    markValid();
}

void SerialNumberFormatter::writeImpl(Buffer& buffer)
{
    buffer.putBytes(value_.data(), SixByteArray::Size);
}

} // namespace knx
} // namespace zadode
