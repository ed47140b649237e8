/*
 * Turns a size code into text, computing the number for the two regular runs of codes.
 */
#include "zadode/knx/ObjectSize.h"

namespace zadode {
namespace knx {

std::string ObjectSize::toString(int sizeCode)
{
    if (sizeCode >= 0 && sizeCode <= 6)
        return std::to_string(sizeCode + 1) + " Bit";
    if (sizeCode == 7)
        return "1 Byte";
    // Code 8 gives 2 bytes and code 18 gives 12.
    if (sizeCode >= 8 && sizeCode <= 18)
        return std::to_string(sizeCode - 6) + " Bytes";
    if (sizeCode == 19)
        return "14 Bytes";
    if (sizeCode == 20)
        return "LegacyVarData";
    return "Unknown";
}

} // namespace knx
} // namespace zadode
