#include "zadode/services/DomainAddressProgModeRead.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/Collection.h"
#include "zadode/services/detail/DomainAddressAnswers.h"

#include <Poco/Mutex.h>

namespace zadode {
namespace services {

const std::string DomainAddressProgModeRead::ServiceTypeLabel = "DomainAddressProgModeRead";

namespace {

typedef RequestTelegram<knx::apci::DomainAddress_Read, knx::Formatter> Request;

const unsigned int DefaultWaitTime = 1000;

} // namespace

void DomainAddressProgModeRead::setDefaults(Service& service)
{
    service.setProperty(keys::WaitTime_In, DefaultWaitTime);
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
    setTelegramInputs(request);
    detail::DomainAddressAnswers answers;
    collectTelegrams(*this, request, getValue<unsigned int>(keys::WaitTime_In), answers.handler());
    answers.store(*this);
    return true;
}

DomainAddressProgModeRead_Out::DomainAddressProgModeRead_Out(DomainAddressProgModeRead& service)
    : service_(service)
{
}

DomainAddressProgModeRead_Out::~DomainAddressProgModeRead_Out() { }

const std::vector<std::vector<unsigned char>>& DomainAddressProgModeRead_Out::getSerialNumbers() const
{
    return service_.getReference<std::vector<std::vector<unsigned char>>>(keys::SerialNumbers_Out);
}

const std::vector<std::vector<unsigned char>>& DomainAddressProgModeRead_Out::getDomainAddresses() const
{
    return service_.getReference<std::vector<std::vector<unsigned char>>>(keys::DomainAddresses_Out);
}

const std::vector<unsigned short>& DomainAddressProgModeRead_Out::getIndividualAddresses() const
{
    return service_.getReference<std::vector<unsigned short>>(keys::IndividualAddresses_Out);
}

} // namespace services
} // namespace zadode
