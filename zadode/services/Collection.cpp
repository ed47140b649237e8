#include "zadode/services/Collection.h"

#include "zadode/access/KnxPort.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/KitLog.h"
#include "zadode/connector/ScopedConnectorSignals.h"
#include "zadode/services/Service.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

#include <limits>

namespace zadode {
namespace services {
namespace {

const char* const LoggerName = "zadode.services.Collection";

} // namespace

void validateWaitTime(const Service& service)
{
    if (service.getValue<unsigned int>(keys::WaitTime_In) > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        throw InvalidInputParameterException(keys::WaitTime_In);
}

void collectTelegrams(Service& service, knx::cemi::Frame& request, unsigned int waitMs, const TelegramHandler& handler)
{
    ServicePort& servicePort = service.getServicePort();
    access::KnxPort& port = servicePort.getAccessPort();

    connector::ScopedConnectorSignals signals(port);
    signals.connectRx([handler](std::shared_ptr<connector::AbstractPacket> packet) {
        // Runs on the signal thread: a frame that cannot be read is not an answer.
        try {
            std::shared_ptr<access::TelegramPacket> telegram = access::TelegramPacket::convert(packet, false);
            if (telegram)
                handler(telegram->getBuffer());
        } catch (const Poco::Exception&) {
        } catch (const std::exception& e) {
            ZADODE_KIT_LOG(LoggerName, Poco::Message::PRIO_WARNING, std::string("answer dropped: ") + e.what());
        }
    });
    servicePort.sendRequest(request, Service::DefaultTimeout);
    servicePort.sleep(static_cast<long>(waitMs));
    // The guard's end disconnects the handler and waits for a call still running.
}

} // namespace services
} // namespace zadode
