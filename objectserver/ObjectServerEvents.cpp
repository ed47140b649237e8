/*
 * Turns event codes and the objects delivered with them into readable text. toString writes the
 * code's name once and then a block for each object, filled by the field dump of ComObject; a code
 * not listed here is shown as Unknown.
 */
#include "objectserver/ObjectServerEvents.h"

namespace zadode {
namespace objectserver {

std::string ObjectServerEvents::name(int code)
{
    switch (code)
    {
    case Added: return "Added";
    case Removed: return "Removed";
    case Cleared: return "Cleared";
    case Association: return "Association";
    case Modified: return "Modified";
    case GroupValueWrite_Con: return "GroupValueWrite_Con";
    case GroupValueWrite_Ind: return "GroupValueWrite_Ind";
    case GroupValueResponse_Con: return "GroupValueResponse_Con";
    case GroupValueResponse_Ind: return "GroupValueResponse_Ind";
    case GroupValueRead_Con: return "GroupValueRead_Con";
    case GroupValueRead_Ind: return "GroupValueRead_Ind";
    default: return "Unknown";
    }
}

std::string ObjectServerEvents::toString(const ComObjectList& objects, int code)
{
    std::string text = "******** ComObject Event  ********\nEvent: " + name(code) + "\n";
    for (const ComObjectPtr& object : objects)
    {
        text += " -------- ComObject  --------\n";
        // An empty pointer still gets its heading, so the blocks match the list entry for entry.
        if (object)
            text += objectserver::toString(*object);
        text += "\n";
    }
    return text;
}

} // namespace objectserver
} // namespace zadode
