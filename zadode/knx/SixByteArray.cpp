/*
 * Holds exactly six octets, zeroed by default or copied from a container.
 */
#include "zadode/knx/SixByteArray.h"

#include <Poco/Exception.h>

#include <algorithm>

namespace zadode {
namespace knx {

SixByteArray::SixByteArray()
{
    // A std::array of bytes is not zeroed by default initialization.
    bytes_.fill(0);
}

SixByteArray::SixByteArray(const std::vector<unsigned char>& bytes)
{
    // Checked before copying, because std::copy would write past bytes_ for a longer vector.
    if (bytes.size() != Size)
        throw Poco::RangeException("Expected 6 bytes");
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

SixByteArray::SixByteArray(const std::array<unsigned char, Size>& bytes) : bytes_(bytes) {}

std::vector<unsigned char> SixByteArray::toVector() const
{
    return std::vector<unsigned char>(bytes_.begin(), bytes_.end());
}

} // namespace knx
} // namespace zadode
