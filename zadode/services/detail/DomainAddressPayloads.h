#pragma once

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/SerialNumberFormatter.h"
#include "zadode/knx/UIntFormatter.h"
#include "zadode/knx/WordFormatter.h"

namespace zadode {
namespace services {
namespace detail {

// Payloads of the serial-number and domain-address services, on the kit's
// field formatters.

// A_DomainAddressSelective_Read (KNX RF): type (1), start domain address (6),
// end domain address (6).
class DomainAddressSelectiveReadPayload : public knx::Formatter {
public:
    DomainAddressSelectiveReadPayload();

    unsigned char getType() const { return type_.get(); }
    void setType(unsigned char type) { type_.set(type); }
    const knx::SixByteArray& getStartDomainAddress() const { return start_.getSerialNumber(); }
    void setStartDomainAddress(const knx::SixByteArray& address) { start_.setSerialNumber(address); }
    const knx::SixByteArray& getEndDomainAddress() const { return end_.getSerialNumber(); }
    void setEndDomainAddress(const knx::SixByteArray& address) { end_.setSerialNumber(address); }

private:
    knx::ByteFormatter type_;
    knx::SerialNumberFormatter start_;
    knx::SerialNumberFormatter end_;
};

// A_DomainAddressSerialNumber_Write and _Response: serial number (6), domain
// address (6).
class SerialNumberDomainAddressPayload : public knx::Formatter {
public:
    SerialNumberDomainAddressPayload();

    const knx::SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const knx::SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }
    const knx::SixByteArray& getDomainAddress() const { return domainAddress_.getSerialNumber(); }
    void setDomainAddress(const knx::SixByteArray& address) { domainAddress_.setSerialNumber(address); }

private:
    knx::SerialNumberFormatter serialNumber_;
    knx::SerialNumberFormatter domainAddress_;
};

// A_IndividualAddressSerialNumber_Response: serial number (6), then octets
// this system does not read (a domain address on some media), kept to
// accept any answer of at least six octets.
class SerialNumberResponsePayload : public knx::Formatter {
public:
    SerialNumberResponsePayload();

    const knx::SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const knx::SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }

private:
    knx::SerialNumberFormatter serialNumber_;
    knx::GreedyFormatter rest_;
};

// A_IndividualAddressSerialNumber_Write: serial number (6), new individual
// address (2), four reserved octets 0.
class SerialNumberIndividualAddressPayload : public knx::Formatter {
public:
    SerialNumberIndividualAddressPayload();

    const knx::SixByteArray& getSerialNumber() const { return serialNumber_.getSerialNumber(); }
    void setSerialNumber(const knx::SixByteArray& serialNumber) { serialNumber_.setSerialNumber(serialNumber); }
    unsigned short getIndividualAddress() const { return individualAddress_.get(); }
    void setIndividualAddress(unsigned short address) { individualAddress_.set(address); }

private:
    knx::SerialNumberFormatter serialNumber_;
    knx::WordFormatter individualAddress_;
    knx::UIntFormatter reserved_;
};

} // namespace detail
} // namespace services
} // namespace zadode
