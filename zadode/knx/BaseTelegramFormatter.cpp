#include "zadode/knx/BaseTelegramFormatter.h"

namespace zadode {
namespace knx {

BaseTelegramFormatter::~BaseTelegramFormatter() = default;

} // namespace knx
} // namespace zadode
