/*
 * Sends one address read and gathers the source addresses of the answers until the wait time is
 * over. The wait time travels from run to runImpl as a property, and the resulting list goes back
 * the same way for the _Out class to read.
 */
#include "zadode/services/IndividualAddressProgModeRead.h"

#include "zadode/knx/Apci.h"
#include "zadode/knx/Formatter.h"
#include "zadode/services/Collection.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/Telegrams.h"

namespace zadode {
namespace services {

const std::string IndividualAddressProgModeRead::ServiceTypeLabel = "IndividualAddressProgModeRead";

namespace {

typedef RequestTelegram<knx::apci::IndividualAddress_Read, knx::Formatter> Request;
typedef ResponseTelegram<knx::apci::IndividualAddress_Response, knx::Formatter> Response;

} // namespace

void IndividualAddressProgModeRead::setDefaults(Service& service)
{
    service.setProperty(keys::WaitTime_In, DefaultCollectionWaitTime);
    service.setProperty(keys::IndividualAddresses_Out, std::vector<unsigned short>());
}

bool IndividualAddressProgModeRead::run(unsigned int waitTime)
{
    setProperty(keys::WaitTime_In, waitTime);
    return Service::run();
}

void IndividualAddressProgModeRead::validateInputsImpl()
{
    BroadcastService::validateInputsImpl();
    validateWaitTime(*this);
}

bool IndividualAddressProgModeRead::runImpl()
{
    Request request;
    setTelegramInputs(request);

    // Answers gather in a local list, so the output property keeps its former value if collecting
    // throws.
    std::vector<unsigned short> addresses;
    collectTelegrams(
        *this, request, getValue<unsigned int>(keys::WaitTime_In), [&](const std::vector<unsigned char>& cemi) {
            Response answer;
            answer.read(cemi);
            // A frame that is not a valid response is skipped and collecting goes on.
            if (!answer.isValid())
                return;
            // The address comes from the sender field of the frame, not from its data.
            addresses.push_back(answer.getSrcAddress());
        });
    // An empty list is stored too: silence is a normal result here, not an error.
    setProperty(keys::IndividualAddresses_Out, addresses);
    return true;
}

const std::vector<unsigned short>& IndividualAddressProgModeRead_Out::getIndividualAddresses() const
{
    return reference<std::vector<unsigned short>>(keys::IndividualAddresses_Out);
}

} // namespace services
} // namespace zadode
