#pragma once
// Event codes of the object server and their printed names.

#include "objectserver/ObjectStore.h"

#include <string>

namespace zadode {
namespace objectserver {

struct ObjectServerEvents
{
    enum Code
    {
        Added = 1,
        Removed = 2,
        Cleared = 3,
        Association = 4,
        Modified = 5,
        GroupValueWrite_Con = 6,
        GroupValueWrite_Ind = 7,
        GroupValueResponse_Con = 8,  // never raised
        GroupValueResponse_Ind = 9,
        GroupValueRead_Con = 10,
        GroupValueRead_Ind = 11
    };

    // The code's name, "Unknown" for any other value.
    static std::string name(int code);

    // Text dump of one event: a header with the code's name, then the dump of
    // every group object.
    static std::string toString(const ComObjectList& objects, int code);
};

} // namespace objectserver
} // namespace zadode
