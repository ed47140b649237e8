/*
 * Registers object type, property id and test info in wire order; the greedy test info has to come
 * last.
 */
#include "zadode/knx/NetworkParameter_Read_Formatter.h"

namespace zadode {
namespace knx {

NetworkParameter_Read_Formatter::NetworkParameter_Read_Formatter()
{
    addFormatter(&objectType_);
    addFormatter(&propertyId_);
    addFormatter(&testInfo_);
}

NetworkParameter_Read_Formatter::~NetworkParameter_Read_Formatter() = default;

} // namespace knx
} // namespace zadode
