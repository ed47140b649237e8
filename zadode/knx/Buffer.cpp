/*
 * Implements the bounds-checked cursor that formatters share while converting a telegram. Counted
 * operations check first and advance pos_ last, so a refused call throws and leaves the cursor
 * where it was. The bytes are borrowed, not owned, and must outlive the Buffer and the views made
 * by take.
 */
#include "zadode/knx/Buffer.h"

#include <Poco/Exception.h>

#include <cstring>

namespace zadode {
namespace knx {

namespace {
[[noreturn]] void invalidBuffer()
{
    throw Poco::Exception("Invalid Buffer");
}
} // namespace

Buffer::Buffer(const unsigned char* data, std::size_t size)
    : in_(data), out_(nullptr), size_(size), pos_(0)
{
}

Buffer::Buffer(unsigned char* data, std::size_t size)
    : in_(data), out_(data), size_(size), pos_(0)
{
}

void Buffer::require(std::size_t count) const
{
    // Since pos_ never exceeds size_, the subtraction cannot wrap, whereas pos_ + count could
    // overflow. With size_ 10 and pos_ 8, a count of 2 passes and 3 throws.
    if (count > size_ - pos_)
        invalidBuffer();
}

void Buffer::requireWritable(std::size_t count) const
{
    // Checked before the count, so even a zero-length put into a read-only view throws.
    if (out_ == nullptr)
        invalidBuffer();
    require(count);
}

unsigned char Buffer::getByte()
{
    require(1);
    return in_[pos_++];
}

void Buffer::getBytes(unsigned char* out, std::size_t count)
{
    require(count);
    // An empty vector may supply a null pointer, which memcpy does not allow even for zero bytes.
    if (count != 0)
        std::memcpy(out, in_ + pos_, count);
    pos_ += count;
}

void Buffer::getBytes(std::vector<unsigned char>& out, std::size_t count)
{
    require(count);
    out.assign(in_ + pos_, in_ + pos_ + count);
    pos_ += count;
}

void Buffer::getRest(std::vector<unsigned char>& out)
{
    out.assign(in_ + pos_, in_ + size_);
    pos_ = size_;
}

void Buffer::putByte(unsigned char value)
{
    requireWritable(1);
    out_[pos_++] = value;
}

void Buffer::putBytes(const unsigned char* data, std::size_t count)
{
    requireWritable(count);
    if (count != 0)
        std::memcpy(out_ + pos_, data, count);
    pos_ += count;
}

void Buffer::putBytes(const std::vector<unsigned char>& data)
{
    putBytes(data.data(), data.size());
}

Buffer Buffer::take(std::size_t count)
{
    require(count);
    std::size_t start = pos_;
    pos_ += count;
    // The new view stays writable if this one is, and its own position starts at 0.
    if (out_ != nullptr)
        return Buffer(out_ + start, count);
    return Buffer(in_ + start, count);
}

} // namespace knx
} // namespace zadode
