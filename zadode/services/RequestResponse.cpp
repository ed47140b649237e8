#include "zadode/services/RequestResponse.h"

#include "zadode/access/KnxPort.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <algorithm>

namespace zadode {
namespace services {

namespace {

// A response wait looks at the cancel event at least this often.
const unsigned int CancelCheckInterval = 50;

// Reads the packet into the response template; false for anything that is
// not a complete telegram of the expected kind.
bool readResponse(const std::shared_ptr<connector::AbstractPacket>& packet, knx::cemi::Frame& response)
{
    std::shared_ptr<access::TelegramPacket> telegram = access::TelegramPacket::convert(packet, false);
    if (!telegram)
        return false;
    try {
        response.read(telegram->getBuffer());
    } catch (const Poco::Exception&) {
        return false;
    }
    return response.isValid();
}

} // namespace

void RequestResponse::run(
    Service& service, knx::cemi::Frame& request, knx::cemi::Frame& response, const Acceptance& accepts)
{
    ServicePort& servicePort = service.getServicePort();
    access::KnxPort& port = servicePort.getAccessPort();
    const unsigned int timeout = service.getTimeout();

    const bool fromDestinationOnly = request.getAddressType() == knx::AddressType::IndividualAddress;
    const unsigned short destination = request.getDestAddress();
    // Opened before the send: an answer may come right after the confirmation.
    // When traffic overflows the queue, the destination's telegrams stay.
    connector::ScopedQueueConnectorRxQueue responses(port, [=](const connector::AbstractPacket& packet) {
        const access::TelegramPacket* telegram = dynamic_cast<const access::TelegramPacket*>(&packet);
        if (telegram == nullptr)
            return false;
        knx::cemi::Frame frame;
        try {
            frame.read(telegram->getBuffer());
        } catch (const Poco::Exception&) {
            return false;
        }
        return !fromDestinationOnly || frame.getSrcAddress() == destination;
    });
    servicePort.sendRequest(request, Service::DefaultTimeout);

    const Poco::Timestamp sent;
    for (;;) {
        servicePort.checkCancelled();
        const Poco::Timestamp::TimeDiff elapsed = sent.elapsed() / 1000;
        if (elapsed >= static_cast<Poco::Timestamp::TimeDiff>(timeout))
            throw ResponseTimeoutException();
        const unsigned int slice = std::min(CancelCheckInterval, timeout - static_cast<unsigned int>(elapsed));
        std::shared_ptr<connector::AbstractPacket> packet = responses.waitForPacket(slice);
        if (!packet || !readResponse(packet, response))
            continue;
        if (fromDestinationOnly && response.getSrcAddress() != destination)
            continue;
        if (accepts && !accepts(response))
            continue;
        return;
    }
}

} // namespace services
} // namespace zadode
