/*
 * Writes a network parameter by system broadcast and keeps the accepted answer for the _Out class
 * to hand out. Inputs and results travel as keyed properties of the service object: run stores its
 * arguments before it calls Service::run, validateInputsImpl and runImpl read them back by key,
 * and the getters fetch what runImpl stored. The detail helpers do the exchange and receive the
 * value keys as arguments.
 */
#include "zadode/services/NetworkParameterWriteSystemBroadcast.h"

#include "zadode/services/ServiceKeys.h"
#include "zadode/services/detail/NetworkParameterExchange.h"

namespace zadode {
namespace services {

const std::string NetworkParameterWriteSystemBroadcast::ServiceTypeLabel = "NetworkParameterWriteSystemBroadcast";
const std::string NetworkParameterWriteSystemBroadcast::ExpectedSender_In = "input.ExpectedSender";

void NetworkParameterWriteSystemBroadcast::setDefaults(Service& service)
{
    detail::setNetworkParameterDefaults(service, keys::Value_In);
    service.setProperty(ExpectedSender_In, std::vector<unsigned char>());
    // Storing a default-constructed answer through the helper that runImpl uses gives the outputs
    // their entries before the first run.
    detail::storeNetworkParameterAnswer(service, detail::NetworkParameterAnswer(), keys::Value_Out);
}

bool NetworkParameterWriteSystemBroadcast::run(
    unsigned short objectType, unsigned char propertyId, const std::vector<unsigned char>& value)
{
    // The empty sender is passed on explicitly so that it overwrites one left in the property by
    // an earlier run.
    return run(objectType, propertyId, value, std::vector<unsigned char>());
}

bool NetworkParameterWriteSystemBroadcast::run(unsigned short objectType, unsigned char propertyId,
    const std::vector<unsigned char>& value, const std::vector<unsigned char>& expectedSender)
{
    detail::setNetworkParameterInputs(*this, objectType, propertyId, keys::Value_In, value);
    setProperty(ExpectedSender_In, expectedSender);
    return Service::run();
}

void NetworkParameterWriteSystemBroadcast::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    detail::validateNetworkParameterInputs(*this, keys::Value_In);
}

bool NetworkParameterWriteSystemBroadcast::runImpl()
{
    // The standard leaves this write unanswered; the system's devices answer it.
    const detail::NetworkParameterAnswer answer = detail::exchangeNetworkParameter(
        *this, true, keys::Value_In, getReference<std::vector<unsigned char>>(ExpectedSender_In));
    // Not reached when the exchange throws, so the outputs are stored here only from an answer
    // that was accepted.
    detail::storeNetworkParameterAnswer(*this, answer, keys::Value_Out);
    return true;
}

unsigned short NetworkParameterWriteSystemBroadcast_Out::getObjectType() const
{
    return value<unsigned short>(keys::ObjectType_Out);
}

unsigned char NetworkParameterWriteSystemBroadcast_Out::getPropertyId() const
{
    return value<unsigned char>(keys::PropertyId_Out);
}

const std::vector<unsigned char>& NetworkParameterWriteSystemBroadcast_Out::getValue() const
{
    return reference<std::vector<unsigned char>>(keys::Value_Out);
}

} // namespace services
} // namespace zadode
