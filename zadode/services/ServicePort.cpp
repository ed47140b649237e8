#include "zadode/services/ServicePort.h"

#include "zadode/access/KnxPort.h"
#include "zadode/access/LinkLayerManagement.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

#include <limits>

namespace zadode {
namespace services {

ServicePort::ServicePort(std::shared_ptr<access::KnxPort> port)
    : port_(port)
    , cancelEvent_(false)
{
}

ServicePort::~ServicePort() { }

access::KnxPort& ServicePort::getAccessPort() const
{
    if (!port_)
        throw AccessPortNotSetException();
    return *port_;
}

std::shared_ptr<access::KnxPort> ServicePort::getAccessPortPtr() const
{
    return port_;
}

void ServicePort::sendRequest(knx::cemi::Frame& request, unsigned int /*timeout*/)
{
    access::KnxPort& port = getAccessPort();
    std::vector<unsigned char> bytes;
    request.write(bytes);

    const std::shared_ptr<access::TelegramPacket> packet = std::make_shared<access::TelegramPacket>(bytes);
    if (port.isLazyConfirm()) {
        port.send(packet);
        return;
    }
    // Opened before the send, so a confirmation that arrives during the
    // port's own wait is in this queue too. With the transmit thread the
    // window starts once the thread has sent the request; a request still
    // queued when the thread stops is taken back and fails here, so it is
    // not sent after this call has given up on it.
    connector::ScopedQueueConnectorRxQueue confirmations(port, access::LinkLayerManagement::confirmationOf(bytes));
    if (!port.sendAndAwaitTransmission(packet))
        throw ResponseTimeoutException();

    std::shared_ptr<access::TelegramPacket> confirmation;
    try {
        confirmation = access::LinkLayerManagement::wait_L_Data_Con(confirmations, ConfirmWindow, bytes);
    } catch (const Poco::TimeoutException&) {
        throw ResponseTimeoutException();
    }
    if (access::LinkLayerManagement::isNegativeConfirmation(*confirmation))
        throw NegativeConfirmException();
}

void ServicePort::sleep(long milliseconds)
{
    if (milliseconds < 0 || milliseconds > std::numeric_limits<int>::max())
        throw InvalidInputParameterException(keys::WaitTime_In);
    if (cancelEvent_.tryWait(milliseconds))
        throw OperationCancelledException();
}

void ServicePort::cancel()
{
    cancelEvent_.set();
}

void ServicePort::clearCancel()
{
    cancelEvent_.reset();
}

bool ServicePort::isCancelled() const
{
    return cancelEvent_.tryWait(0);
}

void ServicePort::checkCancelled() const
{
    if (isCancelled())
        throw OperationCancelledException();
}

} // namespace services
} // namespace zadode
