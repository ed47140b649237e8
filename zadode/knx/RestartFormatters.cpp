/*
 * Registers the fields of the two restart payloads in wire order: two octets for the master reset,
 * three for its response, where the process time is a word.
 */
#include "zadode/knx/RestartFormatters.h"

namespace zadode {
namespace knx {

Restart_MasterReset_Formatter::Restart_MasterReset_Formatter()
{
    addFormatter(&eraseCode_);
    addFormatter(&channelNumber_);
}

Restart_MasterReset_Formatter::~Restart_MasterReset_Formatter() = default;

Restart_Response_Formatter::Restart_Response_Formatter()
{
    addFormatter(&errorCode_);
    addFormatter(&processTime_);
}

Restart_Response_Formatter::~Restart_Response_Formatter() = default;

} // namespace knx
} // namespace zadode
