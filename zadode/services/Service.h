#pragma once

#include "zadode/utility/PropertyCollection.h"

#include <boost/signals2.hpp>

#include <memory>
#include <string>

namespace zadode {
namespace knx {
namespace cemi {
class Frame;
}
} // namespace knx

namespace services {

class ServicePort;

// Base of every service: a property bag with a fixed run order.
//
// Keys: "service.*" hold the type and the state of the last run, "input.*" the
// inputs, "output.*" the results. Outputs are not cleared between runs, so an
// output that a run does not write keeps its earlier value.
//
// run() prepares, validates the inputs, runs the service's own step and
// completes. A POCO-family exception from validation or the own step records
// its code in "service.error_code" (8192 when it carries 0), fires the error
// signal and reaches the caller unchanged. A service without a service port
// records 8194 and runs nothing, without raising.
//
// A service object is used by one thread at a time; the bag itself is
// thread-safe because collecting services fill it from the signal thread.
//
// A service of its own derives from ServiceDefaults<itself, base>
// (ServiceDefaults.h), the base being one of the addressing bases
// (DeviceService, BroadcastService, SystemBroadcastService) or Service: it
// gets the three constructors, which write its type label and the defaults
// of its own keys. Its run() stores the arguments as inputs and calls
// Service::run(); its result view derives from ServiceOutputs. Its runImpl()
// builds a RequestTelegram (Telegrams.h), fills it with setTelegramInputs()
// and its payload, and sends it with ServicePort::sendRequest, with
// RequestResponse::run for one answer, or with collectTelegrams
// (Collection.h) for every answer during a wait; or it runs other services
// constructed from itself. It writes its results as "output." keys.
class Service : public utility::PropertyCollection {
public:
    static constexpr unsigned int DefaultTimeout = 1000;

    static const std::string Type_Key; // "service.type"
    static const std::string Timeout_Key; // "service.timeout"
    static const std::string Running_Key; // "service.running"
    static const std::string Cancel_Key; // "service.cancel"
    static const std::string StartTimestamp_Key; // "service.start_timestamp"
    static const std::string FinishTimestamp_Key; // "service.finish_timestamp"
    static const std::string ErrorCode_Key; // "service.error_code"
    static const std::string HopCount_In; // "input.hop_count"
    static const std::string ServiceTypeLabel; // "Service"

    // Error code and display text of a failed run.
    typedef boost::signals2::signal<void(int, const std::string&)> ErrorSignal;

    Service();
    explicit Service(std::shared_ptr<ServicePort> servicePort);
    // A service on the other's service port that takes over every "input." key
    // of the other that it does not have itself; its own keys keep their values.
    Service(const Service& other);
    Service& operator=(const Service&) = delete;
    virtual ~Service();

    bool run();

    // Ends a running sleep of this service (and of every other service on the
    // same service port) with OperationCancelledException.
    void cancel();

    ServicePort& getServicePort() const;
    std::shared_ptr<ServicePort> getServicePortPtr() const;

    ErrorSignal& getErrorSignal();

    std::string getServiceType() const;
    unsigned int getTimeout() const;
    int getErrorCode() const;
    bool isRunning() const;

protected:
    // Virtual slots in the kit's order.
    virtual bool prepareServiceImpl(); // records the start time
    virtual bool completeServiceImpl(); // records the finish time

public:
    // Fills a request frame with the kit's defaults and the hop count from the
    // low 8 bits of "input.hop_count"; the addressing bases add the address.
    virtual void setTelegramInputs(knx::cemi::Frame& frame);

protected:
    virtual void validateInputsImpl(); // checks nothing
    virtual bool runImpl() = 0;

private:
    void setDefaultProperties();
    void fireError(int code, const std::string& text);

    std::shared_ptr<ServicePort> servicePort_;
    ErrorSignal errorSignal_;
};

// Copies into `to` every property of `from` whose key begins with "input." and
// that `to` does not have yet.
void joinInputProperties(const utility::PropertyCollection& from, utility::PropertyCollection& to);

} // namespace services
} // namespace zadode
