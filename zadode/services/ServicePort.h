#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zadode {
namespace access {
class KnxPort;
}
namespace knx {
namespace cemi {
class Frame;
}
} // namespace knx

namespace services {

// The services' access point on a KNX port. Several service ports may share one
// port; the port serialises the sending.
//
// sendRequest() sends one frame and requires its positive L_Data.con: the
// port's own confirmation wait first, then a fixed window of 100 ms on a
// private queue that was opened before the send, so a confirmation that
// arrived during the port's wait still counts. With the port's transmit
// thread the window starts once that thread has sent the frame (a frame
// queued behind others is not failed before it is sent), and a frame still
// queued when the thread is stopped is taken back and reported as
// "Response Timeout". Only the confirmation of this request counts; nothing
// is retried.
//
// A cancel ends a sleep(), a response wait or a collection's wait of any
// service on this service port with OperationCancelledException; the next run
// of a service lifts it. A close, for an owner that is torn down, ends every
// sleep() and collection's wait, running or later, the same way, for good; a
// response wait runs out, since the service's time-out bounds it. Either
// also takes back a request still queued for the transmit thread (it fails
// with OperationCancelledException and is never sent); one the thread has
// taken is waited for to the end of its transmission.
//
// A queue-only service port (setQueueOnly) is for frames that must not wait
// out the transmit thread's pause: a stop's own frames, a renewal shared by
// several ports. While the port's transmit thread runs, sendRequest queues
// the frame once and returns; its confirmation is not awaited and it goes
// out at the thread's pace. Without the transmit thread nothing changes.
class ServicePort {
public:
    static constexpr long ConfirmWindow = 100; // milliseconds

    explicit ServicePort(std::shared_ptr<access::KnxPort> port);
    ~ServicePort();
    ServicePort(const ServicePort&) = delete;
    ServicePort& operator=(const ServicePort&) = delete;

    // The KNX port, or AccessPortNotSetException (8205).
    access::KnxPort& getAccessPort() const;
    std::shared_ptr<access::KnxPort> getAccessPortPtr() const;

    // The second argument is not read: the confirmation window is fixed.
    void sendRequest(knx::cemi::Frame& request, unsigned int timeout);

    void setQueueOnly(bool queueOnly);
    bool isQueueOnly() const;

    // Waits the whole time unless the service port is cancelled or closed
    // meanwhile (OperationCancelledException, 8195). A negative time is refused with
    // InvalidInputParameterException "input.WaitTime".
    void sleep(long milliseconds);

    void cancel();
    void clearCancel();
    bool isCancelled() const;
    // Raises OperationCancelledException when the service port is cancelled.
    void checkCancelled() const;

    void close();
    bool isClosed() const;

private:
    std::shared_ptr<access::KnxPort> port_;
    mutable std::mutex cancelMutex_;
    std::condition_variable cancelChanged_;
    bool cancelled_;
    bool closed_;
    std::atomic<bool> queueOnly_;
};

} // namespace services
} // namespace zadode
