/*
 * Gives typed access to the payloads that assign or query device and domain addresses. Each class
 * owns its fields as members and registers them with the Formatter base, so the accessors and the
 * octet conversion work on the same fields. A sender sets the values before write, and a receiver
 * gets them after read. Services with the same layout share one class through typedefs, so the
 * payload type alone does not identify the service; the APCI does.
 */
#ifndef ZADODE_KNX_ADDRESSFORMATTERS_H
#define ZADODE_KNX_ADDRESSFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/SerialNumberFormatter.h"
#include "zadode/knx/UIntFormatter.h"
#include "zadode/knx/WordFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// Payloads of the individual-address and domain-address services.
// A_IndividualAddress_Read and _Response and A_DomainAddress_Read have none
// (use Formatter): the answering address is the frame's source.

// A_IndividualAddress_Write: the new individual address.
class IndividualAddress_Write_Formatter : public Formatter
{
public:
    // Registers the address field; without that, the accessors would still work but the field
    // would take no part in reading or writing.
    IndividualAddress_Write_Formatter();
    ~IndividualAddress_Write_Formatter() override;

    // The address is one 16-bit word with the area in the top 4 bits, the line in the next 4 and
    // the device in the low 8, so 1.2.3 is 0x1203.
    unsigned short getIndividualAddress() const { return address_.get(); }
    void setIndividualAddress(unsigned short address) { address_.set(address); }

private:
    WordFormatter address_;
};

// A_IndividualAddressSerialNumber_Read and A_DomainAddressSerialNumber_Read:
// the serial number.
class SerialNumber_Formatter : public Formatter
{
public:
    SerialNumber_Formatter();
    ~SerialNumber_Formatter() override;

    // The result is a reference, so take a copy if the value is needed after this formatter is
    // gone.
    const SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }

private:
    SerialNumberFormatter serialNumber_;
};

// These are aliases, not distinct types, so overloads cannot tell the two services apart.
// ApplicationTelegramScaffold still gives two different telegram types, because the APCI is one of
// its template arguments.
typedef SerialNumber_Formatter IndividualAddressSerialNumber_Read_Formatter;
typedef SerialNumber_Formatter DomainAddressSerialNumber_Read_Formatter;

// A_IndividualAddressSerialNumber_Write: serial number, new individual
// address, four reserved octets 0.
class IndividualAddressSerialNumber_Write_Formatter : public Formatter
{
public:
    IndividualAddressSerialNumber_Write_Formatter();
    ~IndividualAddressSerialNumber_Write_Formatter() override;

    const SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }
    unsigned short getIndividualAddress() const { return address_.get(); }
    void setIndividualAddress(unsigned short address) { address_.set(address); }

private:
    // Takes octets 0 to 5; the address follows in octets 6 and 7, and the reserved field in 8 to
    // 11.
    SerialNumberFormatter serialNumber_;
    WordFormatter address_;
    // Has no getter or setter, so callers cannot change the reserved octets through this class.
    UIntFormatter reserved_;
};

// A_IndividualAddressSerialNumber_Response: serial number, then what the
// medium adds (a domain address and reserved octets); only the serial number
// is required.
class IndividualAddressSerialNumber_Response_Formatter : public Formatter
{
public:
    IndividualAddressSerialNumber_Response_Formatter();
    ~IndividualAddressSerialNumber_Response_Formatter() override;

    const SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }
    // May be empty, since a response can end after the serial number; check the size before
    // indexing into it.
    const std::vector<unsigned char>& getRest() const { return rest_.get(); }
    void setRest(const std::vector<unsigned char>& rest) { rest_.set(rest); }

private:
    SerialNumberFormatter serialNumber_;
    // Holds the trailing octets undivided, because their number and meaning depend on the medium.
    // A caller that wants the domain address has to pick it out of them.
    GreedyFormatter rest_;
};

// A_DomainAddress_Write and A_DomainAddress_Response on KNX RF: the six-octet
// domain address.
class DomainAddress_Formatter : public Formatter
{
public:
    DomainAddress_Formatter();
    ~DomainAddress_Formatter() override;

    // The field type is borrowed for its six-octet layout, so the inner call says serial number
    // although the value is a domain address.
    const SixByteArray& getDomainAddress() const { return domainAddress_.getSerialNumber(); }
    void setDomainAddress(const SixByteArray& domainAddress) { domainAddress_.setSerialNumber(domainAddress); }

private:
    SerialNumberFormatter domainAddress_;
};

// Write and response differ only in their APCI, so a change to the shared class affects both.
typedef DomainAddress_Formatter DomainAddress_Write_Formatter;
typedef DomainAddress_Formatter DomainAddress_Response_Formatter;

// A_DomainAddressSelective_Read on KNX RF: type, start domain address, end
// domain address.
class DomainAddressSelective_Read_Formatter : public Formatter
{
public:
    DomainAddressSelective_Read_Formatter();
    ~DomainAddressSelective_Read_Formatter() override;

    // The type and the two range ends are stored independently and not compared with each other,
    // so the caller must supply a combination that fits together.
    unsigned char getType() const { return type_.get(); }
    void setType(unsigned char type) { type_.set(type); }
    const SixByteArray& getStartDomainAddress() const { return start_.getSerialNumber(); }
    void setStartDomainAddress(const SixByteArray& address) { start_.setSerialNumber(address); }
    const SixByteArray& getEndDomainAddress() const { return end_.getSerialNumber(); }
    void setEndDomainAddress(const SixByteArray& address) { end_.setSerialNumber(address); }

private:
    ByteFormatter type_;
    SerialNumberFormatter start_;
    SerialNumberFormatter end_;
};

// A_DomainAddressSerialNumber_Write and _Response: serial number, domain address.
class DomainAddressSerialNumber_Formatter : public Formatter
{
public:
    DomainAddressSerialNumber_Formatter();
    ~DomainAddressSerialNumber_Formatter() override;

    const SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }
    const SixByteArray& getDomainAddress() const { return domainAddress_.getSerialNumber(); }
    void setDomainAddress(const SixByteArray& domainAddress) { domainAddress_.setSerialNumber(domainAddress); }

private:
    // Both fields have the same type and length, so only the registration order tells them apart:
    // octets 0 to 5 are the serial number, 6 to 11 the domain address. Swapping them would still
    // parse without an error.
    SerialNumberFormatter serialNumber_;
    SerialNumberFormatter domainAddress_;
};

// The matching read service carries no domain address and therefore uses SerialNumber_Formatter
// instead.
typedef DomainAddressSerialNumber_Formatter DomainAddressSerialNumber_Write_Formatter;
typedef DomainAddressSerialNumber_Formatter DomainAddressSerialNumber_Response_Formatter;

} // namespace knx
} // namespace zadode

#endif
