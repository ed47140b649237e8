/*
 * Assembles each address payload in its constructor by handing the member fields to the composite
 * base. The order of the addFormatter calls, not the order of declaration, sets the order of the
 * octets in the telegram. Registration happens in the constructor body because the members exist
 * only from that point on.
 */
#include "zadode/knx/AddressFormatters.h"

namespace zadode {
namespace knx {

IndividualAddress_Write_Formatter::IndividualAddress_Write_Formatter()
{
    addFormatter(&address_);
}

IndividualAddress_Write_Formatter::~IndividualAddress_Write_Formatter() = default;

SerialNumber_Formatter::SerialNumber_Formatter()
{
    addFormatter(&serialNumber_);
}

SerialNumber_Formatter::~SerialNumber_Formatter() = default;

IndividualAddressSerialNumber_Write_Formatter::IndividualAddressSerialNumber_Write_Formatter()
{
    addFormatter(&serialNumber_);
    addFormatter(&address_);
    // No accessor reaches this field, but it must be registered to bring the payload to its 12
    // octets: 6 + 2 + 4.
    addFormatter(&reserved_);
}

IndividualAddressSerialNumber_Write_Formatter::~IndividualAddressSerialNumber_Write_Formatter() = default;

IndividualAddressSerialNumber_Response_Formatter::IndividualAddressSerialNumber_Response_Formatter()
{
    addFormatter(&serialNumber_);
    // Must stay last: it takes every remaining octet, so a field registered after it would find
    // nothing to read.
    addFormatter(&rest_);
}

IndividualAddressSerialNumber_Response_Formatter::~IndividualAddressSerialNumber_Response_Formatter() = default;

DomainAddress_Formatter::DomainAddress_Formatter()
{
    addFormatter(&domainAddress_);
}

DomainAddress_Formatter::~DomainAddress_Formatter() = default;

DomainAddressSelective_Read_Formatter::DomainAddressSelective_Read_Formatter()
{
    addFormatter(&type_);
    addFormatter(&start_);
    // Completes 13 octets: 1 for the type and 6 for each end of the range.
    addFormatter(&end_);
}

DomainAddressSelective_Read_Formatter::~DomainAddressSelective_Read_Formatter() = default;

DomainAddressSerialNumber_Formatter::DomainAddressSerialNumber_Formatter()
{
    addFormatter(&serialNumber_);
    addFormatter(&domainAddress_);
}

DomainAddressSerialNumber_Formatter::~DomainAddressSerialNumber_Formatter() = default;

} // namespace knx
} // namespace zadode
