#pragma once

#include "zadode/services/Collection.h"

#include <vector>

namespace zadode {
namespace services {

class Service;

namespace detail {

// The answers of a domain-address collection: for every A_DomainAddress_Response
// L_Data.ind with valid RF information, in arrival order and with duplicates
// kept, the sender's serial number (from the RF information), the domain
// address it answered and its individual address. The three lists are parallel.
class DomainAddressAnswers {
public:
    DomainAddressAnswers();
    DomainAddressAnswers(const DomainAddressAnswers&) = delete;
    DomainAddressAnswers& operator=(const DomainAddressAnswers&) = delete;

    // Sends the request, collects the answers during "input.WaitTime" and
    // stores them.
    static void collect(Service& service, knx::cemi::Frame& request);

    // Writes "output.SerialNumbers", "output.DomainAddresses" and
    // "output.IndividualAddresses".
    void store(Service& service) const;

private:
    void onTelegram(const std::vector<unsigned char>& cemi);

    std::vector<std::vector<unsigned char>> serialNumbers_;
    std::vector<std::vector<unsigned char>> domainAddresses_;
    std::vector<unsigned short> individualAddresses_;
};

} // namespace detail
} // namespace services
} // namespace zadode
