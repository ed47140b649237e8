/*
 * Lays out each payload by registering its fields with the base formatter.
 */
#include "zadode/services/detail/DomainAddressPayloads.h"

namespace zadode {
namespace services {
namespace detail {

// The order of registration is the order of the octets: 1 + 6 + 6 = 13 here.
DomainAddressSelectiveReadPayload::DomainAddressSelectiveReadPayload()
{
    addFormatter(&type_);
    addFormatter(&start_);
    addFormatter(&end_);
}

SerialNumberDomainAddressPayload::SerialNumberDomainAddressPayload()
{
    addFormatter(&serialNumber_);
    addFormatter(&domainAddress_);
}

SerialNumberResponsePayload::SerialNumberResponsePayload()
{
    addFormatter(&serialNumber_);
    // The greedy field must come last, since it takes all the remaining octets.
    addFormatter(&rest_);
}

SerialNumberIndividualAddressPayload::SerialNumberIndividualAddressPayload()
{
    addFormatter(&serialNumber_);
    addFormatter(&individualAddress_);
    addFormatter(&reserved_);
}

} // namespace detail
} // namespace services
} // namespace zadode
