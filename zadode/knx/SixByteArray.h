#ifndef ZADODE_KNX_SIXBYTEARRAY_H
#define ZADODE_KNX_SIXBYTEARRAY_H

#include <array>
#include <cstddef>
#include <vector>

namespace zadode {
namespace knx {

// Six bytes: a KNX serial number or a KNX RF domain address, in wire order.
class SixByteArray
{
public:
    static const std::size_t Size = 6;

    // All six bytes zero.
    SixByteArray();
    // Exactly six bytes, else Poco::RangeException "Expected 6 bytes".
    explicit SixByteArray(const std::vector<unsigned char>& bytes);
    explicit SixByteArray(const std::array<unsigned char, Size>& bytes);

    operator std::vector<unsigned char>() const { return toVector(); }
    std::vector<unsigned char> toVector() const;

    unsigned char operator[](std::size_t index) const { return bytes_[index]; }
    unsigned char& operator[](std::size_t index) { return bytes_[index]; }
    const unsigned char* data() const { return bytes_.data(); }
    unsigned char* data() { return bytes_.data(); }

    // Byte-wise, unsigned, first byte most significant: usable as a map key.
    bool operator<(const SixByteArray& other) const { return bytes_ < other.bytes_; }
    bool operator==(const SixByteArray& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const SixByteArray& other) const { return bytes_ != other.bytes_; }

private:
    std::array<unsigned char, Size> bytes_;
};

typedef SixByteArray SerialNumber;
typedef SixByteArray RfDomainAddress;

} // namespace knx
} // namespace zadode

#endif
