#include "zadode/services/ServicePort.h"

#include "zadode/access/KnxPort.h"
#include "zadode/access/LinkLayerManagement.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

#include <chrono>
#include <limits>

namespace zadode {
namespace services {

ServicePort::ServicePort(std::shared_ptr<access::KnxPort> port)
    : port_(port)
    , cancelled_(false)
    , closed_(false)
    , queueOnly_(false)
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
    // Lazy confirm: nothing to wait for. Queue-only with the transmit thread
    // running: queued once, it goes out at the thread's pace. Should the
    // thread stop meanwhile, send() transmits it here as without the thread.
    if (port.isLazyConfirm() || (queueOnly_ && port.isTxThreadRunning())) {
        port.send(packet);
        return;
    }
    // Opened before the send, so a confirmation that arrives during the
    // port's own wait is in this queue too. With the transmit thread the
    // window starts once the thread has sent the request; a request still
    // queued when the thread stops, or when this service port is cancelled
    // or closed, is taken back and fails here, so it is not sent after this
    // call has given up on it.
    connector::ScopedQueueConnectorRxQueue confirmations(port, access::LinkLayerManagement::confirmationOf(bytes));
    switch (port.sendAndAwaitTransmission(packet, [this] { return isClosed() || isCancelled(); })) {
    case connector::QueueConnector::Transmission::Ended:
        break;
    case connector::QueueConnector::Transmission::Withdrawn:
        throw ResponseTimeoutException();
    case connector::QueueConnector::Transmission::GivenUp:
        throw OperationCancelledException();
    }

    std::shared_ptr<access::TelegramPacket> confirmation;
    try {
        confirmation = access::LinkLayerManagement::wait_L_Data_Con(confirmations, ConfirmWindow, bytes);
    } catch (const Poco::TimeoutException&) {
        throw ResponseTimeoutException();
    }
    if (access::LinkLayerManagement::isNegativeConfirmation(*confirmation))
        throw NegativeConfirmException();
}

void ServicePort::setQueueOnly(bool queueOnly)
{
    queueOnly_ = queueOnly;
}

bool ServicePort::isQueueOnly() const
{
    return queueOnly_;
}

void ServicePort::sleep(long milliseconds)
{
    if (milliseconds < 0 || milliseconds > std::numeric_limits<int>::max())
        throw InvalidInputParameterException(keys::WaitTime_In);
    std::unique_lock<std::mutex> lock(cancelMutex_);
    if (cancelChanged_.wait_for(
            lock, std::chrono::milliseconds(milliseconds), [this] { return cancelled_ || closed_; }))
        throw OperationCancelledException();
}

void ServicePort::cancel()
{
    {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        cancelled_ = true;
    }
    cancelChanged_.notify_all();
}

void ServicePort::clearCancel()
{
    std::lock_guard<std::mutex> lock(cancelMutex_);
    cancelled_ = false;
}

bool ServicePort::isCancelled() const
{
    std::lock_guard<std::mutex> lock(cancelMutex_);
    return cancelled_;
}

void ServicePort::checkCancelled() const
{
    if (isCancelled())
        throw OperationCancelledException();
}

void ServicePort::close()
{
    {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        closed_ = true;
    }
    cancelChanged_.notify_all();
}

bool ServicePort::isClosed() const
{
    std::lock_guard<std::mutex> lock(cancelMutex_);
    return closed_;
}

} // namespace services
} // namespace zadode
