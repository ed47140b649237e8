#ifndef ZADODE_KNX_OBJECTSIZE_H
#define ZADODE_KNX_OBJECTSIZE_H

#include <string>

namespace zadode {
namespace knx {

// Names of the group object size codes: 0..6 "1 Bit".."7 Bit", 7 "1 Byte",
// 8..18 "2 Bytes".."12 Bytes", 19 "14 Bytes", 20 "LegacyVarData", any other
// code "Unknown".
struct ObjectSize
{
    static std::string toString(int sizeCode);
};

} // namespace knx
} // namespace zadode

#endif
