#ifndef ZADODE_KNX_BUFFER_H
#define ZADODE_KNX_BUFFER_H

#include <cstddef>
#include <vector>

namespace zadode {
namespace knx {

// A cursor over a run of bytes that formatters read from or write into.
// Every access past the end raises Poco::Exception "Invalid Buffer" (code 0),
// so a short telegram can never be read beyond its last octet.
class Buffer
{
public:
    // Read-only view; the put operations refuse to write into it.
    Buffer(const unsigned char* data, std::size_t size);
    // Writable view.
    Buffer(unsigned char* data, std::size_t size);

    std::size_t size() const { return size_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }

    unsigned char getByte();
    void getBytes(unsigned char* out, std::size_t count);
    void getBytes(std::vector<unsigned char>& out, std::size_t count);
    // Every byte from the cursor to the end.
    void getRest(std::vector<unsigned char>& out);

    void putByte(unsigned char value);
    void putBytes(const unsigned char* data, std::size_t count);
    void putBytes(const std::vector<unsigned char>& data);

    // The next count bytes as a buffer of their own; this cursor moves past them.
    Buffer take(std::size_t count);

private:
    void require(std::size_t count) const;
    void requireWritable(std::size_t count) const;

    const unsigned char* in_;
    unsigned char* out_;
    std::size_t size_;
    std::size_t pos_;
};

} // namespace knx
} // namespace zadode

#endif
