/*
 * Asks by system broadcast which devices are in programming mode and collects their answers for a
 * given wait time. run() stores the wait time, validateInputsImpl() checks it, and runImpl()
 * leaves sending and collecting to DomainAddressAnswers.
 */
#include "zadode/services/DomainAddressProgModeRead.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/Collection.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/DomainAddressAnswers.h"

namespace zadode {
namespace services {

const std::string DomainAddressProgModeRead::ServiceTypeLabel = "DomainAddressProgModeRead";

namespace {

typedef RequestTelegram<knx::apci::DomainAddress_Read, knx::Formatter> Request;

} // namespace

void DomainAddressProgModeRead::setDefaults(Service& service)
{
    service.setProperty(keys::WaitTime_In, DefaultCollectionWaitTime);
    // Stores a default-constructed answer object, so the outputs exist before the first run.
    detail::DomainAddressAnswers().store(service);
}

bool DomainAddressProgModeRead::run(unsigned int waitTime)
{
    setProperty(keys::WaitTime_In, waitTime);
    return Service::run();
}

void DomainAddressProgModeRead::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    validateWaitTime(*this);
}

bool DomainAddressProgModeRead::runImpl()
{
    Request request;
    // The frame must be complete before collect() receives it.
    setTelegramInputs(request);
    detail::DomainAddressAnswers::collect(*this, request);
    return true;
}

} // namespace services
} // namespace zadode
