#pragma once

#include "zadode/services/Service.h"

#include <string>

namespace zadode {
namespace services {
namespace detail {

// Reads a 16-bit input that must not be 0 (a group address, a handle). The
// property bag may hold a wider value than the input's type: 0, a negative
// value, one above 0xFFFF or one that is no number is refused with
// InvalidInputParameterException naming the key, before anything is sent.
// An empty value raises Poco::InvalidAccessException as every getter does.
unsigned short nonZeroSixteenBitInput(const Service& service, const std::string& key);

} // namespace detail
} // namespace services
} // namespace zadode
