/*
 * Gives typed access to the results that services leave in their output properties. Each getter
 * looks up one key through the ServiceOutputs base and keeps no state of its own, so it shows what
 * the service holds at the time of the call. The type named in a getter has to agree with the type
 * stored under that key, so a change on either side must be made on both. Scalars are returned by
 * value, lists by reference.
 */
#include "zadode/services/detail/SharedOutputs.h"

#include "zadode/services/ServiceKeys.h"

namespace zadode {
namespace services {
namespace detail {

namespace {

// The same type the header spells out in full, so these definitions match its declarations.
typedef std::vector<unsigned char> Bytes;

} // namespace

unsigned char FunctionPropertyOutputs::getObjectIndex() const
{
    return value<unsigned char>(keys::ObjectIndex_Out);
}

unsigned char FunctionPropertyOutputs::getPropertyId() const
{
    return value<unsigned char>(keys::PropertyId_Out);
}

unsigned char FunctionPropertyOutputs::getReturnCode() const
{
    return value<unsigned char>(keys::ReturnCode_Out);
}

// No copy is made; a caller that needs the octets after the property is replaced or gone must take
// its own.
const Bytes& FunctionPropertyOutputs::getData() const
{
    return reference<Bytes>(keys::Data_Out);
}

unsigned char PropertyValueOutputs::getObjectIndex() const
{
    return value<unsigned char>(keys::ObjectIndex_Out);
}

unsigned char PropertyValueOutputs::getPropertyId() const
{
    return value<unsigned char>(keys::PropertyId_Out);
}

unsigned char PropertyValueOutputs::getNumberOfElements() const
{
    return value<unsigned char>(keys::NumberOfElements_Out);
}

unsigned short PropertyValueOutputs::getStartIndex() const
{
    return value<unsigned short>(keys::StartIndex_Out);
}

const Bytes& PropertyValueOutputs::getData() const
{
    return reference<Bytes>(keys::Data_Out);
}

unsigned short NetworkParameterReadOutputs::getObjectType() const
{
    return value<unsigned short>(keys::ObjectType_Out);
}

unsigned char NetworkParameterReadOutputs::getPropertyId() const
{
    return value<unsigned char>(keys::PropertyId_Out);
}

const Bytes& NetworkParameterReadOutputs::getTestInfoAndResult() const
{
    return reference<Bytes>(keys::TestInfoAndResult_Out);
}

// Entry i here belongs with entry i of the two lists below, so they are to be read with one common
// index.
const std::vector<Bytes>& DomainAddressOutputs::getSerialNumbers() const
{
    return reference<std::vector<Bytes>>(keys::SerialNumbers_Out);
}

const std::vector<Bytes>& DomainAddressOutputs::getDomainAddresses() const
{
    return reference<std::vector<Bytes>>(keys::DomainAddresses_Out);
}

const std::vector<unsigned short>& DomainAddressOutputs::getIndividualAddresses() const
{
    return reference<std::vector<unsigned short>>(keys::IndividualAddresses_Out);
}

// Unsigned int because user memory addresses need 20 bits, more than an unsigned short holds.
unsigned int UserMemoryOutputs::getAddress() const
{
    return value<unsigned int>(keys::Address_Out);
}

unsigned char UserMemoryOutputs::getNumber() const
{
    return value<unsigned char>(keys::Number_Out);
}

const Bytes& UserMemoryOutputs::getData() const
{
    return reference<Bytes>(keys::Data_Out);
}

unsigned char LevelOutputs::getLevel() const
{
    return value<unsigned char>(keys::Level_Out);
}

} // namespace detail
} // namespace services
} // namespace zadode
