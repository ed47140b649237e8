/*
 * Passes write preparation on to the composite base and leaves both addresses unchanged.
 */
#include "zadode/knx/AbstractFrame.h"

namespace zadode {
namespace knx {

AbstractFrame::~AbstractFrame() = default;

void AbstractFrame::prepareWrite()
{
    Formatter::prepareWrite();
}

} // namespace knx
} // namespace zadode
