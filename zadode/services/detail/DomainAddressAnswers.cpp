/*
 * Collects the answers to a domain-address request into three lists and hands them to the service
 * as outputs. Each telegram passes through onTelegram, which skips what it cannot use, and store
 * runs once after the collection.
 */
#include "zadode/services/detail/DomainAddressAnswers.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {
namespace detail {

namespace {

typedef ResponseTelegram<knx::apci::DomainAddress_Response, knx::DomainAddress_Formatter> Response;

} // namespace

DomainAddressAnswers::DomainAddressAnswers() { }

void DomainAddressAnswers::collect(Service& service, knx::cemi::Frame& request)
{
    // A new object for each collection keeps earlier answers out. If collecting throws, store is
    // not reached; if nobody answers, three empty lists are stored.
    DomainAddressAnswers answers;
    collectTelegrams(service, request, service.getValue<unsigned int>(keys::WaitTime_In),
        [&answers](const std::vector<unsigned char>& cemi) { answers.onTelegram(cemi); });
    answers.store(service);
}

void DomainAddressAnswers::onTelegram(const std::vector<unsigned char>& cemi)
{
    Response answer;
    answer.read(cemi);
    if (!answer.isValid())
        return;
    knx::cemi::RfAdditionalInfo rf;
    rf.read(answer.getAdditionalInfoBuffer());
    if (!rf.isValid())
        return;
    // Appended only after both checks have passed, so that index i refers to the same answer in
    // all three lists.
    serialNumbers_.push_back(rf.getSerialNumber().toVector());
    domainAddresses_.push_back(answer.getDataFormatter().getDomainAddress().toVector());
    individualAddresses_.push_back(answer.getSrcAddress());
}

void DomainAddressAnswers::store(Service& service) const
{
    service.setProperty(keys::SerialNumbers_Out, serialNumbers_);
    service.setProperty(keys::DomainAddresses_Out, domainAddresses_);
    service.setProperty(keys::IndividualAddresses_Out, individualAddresses_);
}

} // namespace detail
} // namespace services
} // namespace zadode
