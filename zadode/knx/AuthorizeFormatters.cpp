/*
 * Fixes the octet order of the authorization and key payloads through the order of registration in
 * the constructors.
 */
#include "zadode/knx/AuthorizeFormatters.h"

namespace zadode {
namespace knx {

Authorize_Request_Formatter::Authorize_Request_Formatter()
{
    // Occupies the first octet so that the key starts at the second, 5 octets in all.
    addFormatter(&reserved_);
    addFormatter(&key_);
}

Authorize_Request_Formatter::~Authorize_Request_Formatter() = default;

Key_Write_Formatter::Key_Write_Formatter()
{
    addFormatter(&level_);
    addFormatter(&key_);
}

Key_Write_Formatter::~Key_Write_Formatter() = default;

Level_Formatter::Level_Formatter()
{
    addFormatter(&level_);
}

Level_Formatter::~Level_Formatter() = default;

} // namespace knx
} // namespace zadode
