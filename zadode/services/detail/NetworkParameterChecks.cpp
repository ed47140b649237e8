/*
 * Guards the two ends of a network-parameter exchange: one function tests the stored inputs, the
 * other sorts an answer into a normal return or an exception. Both only read what they are given,
 * so neither leaves the service or the answer changed.
 */
#include "zadode/services/detail/NetworkParameterChecks.h"

#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"

namespace zadode {
namespace services {
namespace detail {

namespace {

const std::size_t MaxValueSize = 11;
const unsigned short AnyObjectType = 0xFFFF;
const unsigned char AnyPropertyId = 0xFF;

} // namespace

void validateNetworkParameterInputs(const Service& service, const std::string& valueKey)
{
    if (service.getValue<unsigned char>(keys::PropertyId_In) == 0)
        throw InvalidInputParameterException(keys::PropertyId_In);
    const std::size_t size = service.getReference<std::vector<unsigned char>>(valueKey).size();
    if (size < 1 || size > MaxValueSize)
        throw InvalidInputParameterException(valueKey);
}

void checkNetworkParameterAnswer(unsigned short objectType, unsigned char propertyId,
                                 const knx::NetworkParameter_Read_Formatter& answer)
{
    // Only an answer with octets after the property id can succeed; an empty one always ends in
    // one of the three throws below.
    if (!answer.getTestInfo().empty()) {
        if (answer.getObjectType() != objectType)
            throw DeviceErrorException("ObjectType mismatch");
        if (answer.getPropertyId() != propertyId)
            throw DeviceErrorException("PropertyId mismatch");
        return;
    }
    // Tested before the property case because both share property id 0xFF: for a requested object
    // type 0xFFFF, the answer (0xFFFF, 0xFF) meets both conditions and counts as an unsupported
    // object type.
    if (answer.getObjectType() == AnyObjectType && answer.getPropertyId() == AnyPropertyId)
        throw ObjectTypeNotSupportedException();
    if (answer.getObjectType() == objectType && answer.getPropertyId() == AnyPropertyId)
        throw PropertyIdNotSupportedException();
    throw NegativeResponseException();
}

} // namespace detail
} // namespace services
} // namespace zadode
