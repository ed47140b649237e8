#pragma once

#include <functional>
#include <vector>

namespace zadode {
namespace knx {
namespace cemi {
class Frame;
}
} // namespace knx
namespace services {

class Service;

// What the collecting services share: one request, then every answer that
// arrives during a fixed wait time.

// "input.WaitTime" of a collecting service unless the caller gives one.
const unsigned int DefaultCollectionWaitTime = 1000;

// Refuses a wait time that the wait primitive cannot take (2^31 ms or more,
// a negative value on the Java side) with InvalidInputParameterException
// "input.WaitTime", before anything is sent.
void validateWaitTime(const Service& service);

// Called on the collecting thread with the cEMI bytes of every telegram the
// port receives while the collection runs, in arrival order.
typedef std::function<void(const std::vector<unsigned char>& cemi)> TelegramHandler;

// Enables the port's signals for the run (a counted guard, so overlapping
// collections on one port and the port's other handlers all receive, and the
// state afterwards is the one Java asked for), opens a private receive queue
// before sending, sends the request with its confirmation and hands every
// telegram that arrives during the whole wait time to the handler on the
// calling thread. It therefore works on every thread, the port's signal
// thread (a Java callback) included: there the port's receive path takes
// frames for the blocked signal slots up to its highest bound (see
// Connector::NotificationSignalThreadCapacity), and once that is reached,
// answers cannot arrive any more and the call fails with
// ResponseTimeoutException (8196) rather than report what it has as
// complete. Answers that arrive during the
// confirmation count; a wait of 0 ends right after it. A cancel of the service
// port ends the wait at once with OperationCancelledException (8195). A wait
// time the wait cannot take (2^31 ms or more) is refused with
// InvalidInputParameterException "input.WaitTime" before anything is sent.
void collectTelegrams(Service& service, knx::cemi::Frame& request, unsigned int waitMs, const TelegramHandler& handler);

} // namespace services
} // namespace zadode
