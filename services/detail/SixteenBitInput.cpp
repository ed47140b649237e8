/*
 * Reads the input as a 64-bit integer and narrows it only after the range check: 0x10001 is
 * refused, where a direct cast would turn it into 1.
 */
#include "services/detail/SixteenBitInput.h"

#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>
#include <Poco/Types.h>

namespace zadode {
namespace services {
namespace detail {

unsigned short nonZeroSixteenBitInput(const Service& service, const std::string& key)
{
    Poco::Int64 value = 0;
    try {
        value = service.getValue<Poco::Int64>(key);
    } catch (const Poco::InvalidAccessException&) {
        // Derived from Poco::Exception, so it must be caught first or an empty value would be
        // reported as an invalid input.
        throw;
    } catch (const Poco::Exception&) {
        throw InvalidInputParameterException(key);
    }
    if (value <= 0 || value > 0xFFFF)
        throw InvalidInputParameterException(key);
    return static_cast<unsigned short>(value);
}

} // namespace detail
} // namespace services
} // namespace zadode
