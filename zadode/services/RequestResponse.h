#pragma once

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
    static void run(Service& service, knx::cemi::Frame& request, knx::cemi::Frame& response);
};

} // namespace services
} // namespace zadode
