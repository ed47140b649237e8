#pragma once

#include <functional>

namespace zadode {
namespace knx {
namespace cemi {
class Frame;
}
} // namespace knx

namespace services {

class Service;

// One request and its first answer.
class RequestResponse {
public:
    // Opens a receive queue on the service's KNX port, sends the request with
    // ServicePort::sendRequest and reads into `response` the first received
    // frame that the response template accepts (message code, APCI, every
    // field present) within "service.timeout" milliseconds of the send's
    // return. An individually addressed request takes the answer only from its
    // destination; a request to destination 0 (broadcast, system broadcast)
    // takes it from any sender. No answer raises ResponseTimeoutException
    // (8196), a cancel of the service port OperationCancelledException (8195).
    // Later answers are not seen and nothing is retried.
    //
    // With `accepts`, a read answer counts only when `accepts(response)` is
    // true; another is passed over and the wait goes on (an answer to a
    // system broadcast from another device than the one addressed).
    typedef std::function<bool(const knx::cemi::Frame& response)> Acceptance;
    static void run(Service& service, knx::cemi::Frame& request, knx::cemi::Frame& response,
        const Acceptance& accepts = Acceptance());
};

} // namespace services
} // namespace zadode
