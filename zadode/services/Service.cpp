/*
 * Takes a service through one run and keeps its inputs, state and results as properties.
 * Construction writes the defaults before joining inputs from another service. run() calls the
 * virtual steps in order on the caller's thread; a POCO failure goes to the error signal first,
 * then to the caller as the exception. The service port is shared, so cancelling one service
 * reaches the others on it.
 */
#include "zadode/services/Service.h"

#include "zadode/knx/cemi/Frame.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesErrorCodes.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Logger.h>
#include <Poco/Timestamp.h>

namespace zadode {
namespace services {

const std::string Service::Type_Key = "service.type";
const std::string Service::Timeout_Key = "service.timeout";
const std::string Service::Running_Key = "service.running";
const std::string Service::Cancel_Key = "service.cancel";
const std::string Service::StartTimestamp_Key = "service.start_timestamp";
const std::string Service::FinishTimestamp_Key = "service.finish_timestamp";
const std::string Service::ErrorCode_Key = "service.error_code";
const std::string Service::HopCount_In = "input.hop_count";
const std::string Service::ServiceTypeLabel = "Service";

namespace {

const std::string InputPrefix = "input.";
const int DefaultHopCount = 6;

} // namespace

Service::Service()
{
    setDefaultProperties();
}

Service::Service(std::shared_ptr<ServicePort> servicePort)
    : servicePort_(servicePort)
{
    setDefaultProperties();
}

// The base bag starts empty instead of being copied, so results, run state and listeners stay with
// the other service. The join skips keys that exist already: if the other has a hop count of 3,
// this one still starts at 6.
Service::Service(const Service& other)
    : utility::PropertyCollection()
    , servicePort_(other.getServicePortPtr())
{
    setDefaultProperties();
    joinInputProperties(other, *this);
}

Service::~Service() { }

// Start and finish get the same timestamp, so they are equal until a run. ServiceDefaults later
// overwrites the type label written here.
void Service::setDefaultProperties()
{
    const Poco::Timestamp now;
    setProperty(Type_Key, ServiceTypeLabel);
    setProperty(Timeout_Key, DefaultTimeout);
    setProperty(Running_Key, false);
    setProperty(Cancel_Key, false);
    setProperty(StartTimestamp_Key, now);
    setProperty(FinishTimestamp_Key, now);
    setProperty(ErrorCode_Key, 0);
    setProperty(HopCount_In, DefaultHopCount);
}

bool Service::run()
{
    if (!servicePort_) {
        // No port: nothing is sent and nothing raised; the code tells the caller.
        setProperty(ErrorCode_Key, static_cast<int>(ServicesErrorCodes::ServicePortNotSet));
        fireError(ServicesErrorCodes::ServicePortNotSet, ServicePortNotSetException().displayText());
        return completeServiceImpl();
    }

    // Lifts a cancel made before this run, which would otherwise end its first sleep at once.
    servicePort_->clearCancel();
    setProperty(ErrorCode_Key, 0);
    setProperty(Cancel_Key, false);
    setProperty(Running_Key, true);
    try {
        // The bool results of these three steps are not used: a step stops the run only by
        // throwing.
        prepareServiceImpl();
        validateInputsImpl();
        runImpl();
    } catch (const Poco::Exception& e) {
        // A recorded 0 would look like success, so it becomes 8192; a code such as 8195 is kept.
        const int code = e.code() != 0 ? e.code() : ServicesException().code();
        setProperty(ErrorCode_Key, code);
        setProperty(Running_Key, false);
        // The state is written first, so a listener that queries the service sees the error code
        // and a run no longer marked as running.
        fireError(code, e.displayText());
        throw;
    } catch (...) {
        setProperty(Running_Key, false);
        throw;
    }
    const bool result = completeServiceImpl();
    setProperty(Running_Key, false);
    return result;
}

void Service::cancel()
{
    setProperty(Cancel_Key, true);
    if (servicePort_)
        servicePort_->cancel();
}

ServicePort& Service::getServicePort() const
{
    if (!servicePort_)
        throw ServicePortNotSetException();
    return *servicePort_;
}

std::shared_ptr<ServicePort> Service::getServicePortPtr() const
{
    return servicePort_;
}

Service::ErrorSignal& Service::getErrorSignal()
{
    return errorSignal_;
}

std::string Service::getServiceType() const
{
    return getValue<std::string>(Type_Key);
}

unsigned int Service::getTimeout() const
{
    return getValue<unsigned int>(Timeout_Key);
}

int Service::getErrorCode() const
{
    return getValue<int>(ErrorCode_Key);
}

bool Service::isRunning() const
{
    return getValue<bool>(Running_Key);
}

bool Service::prepareServiceImpl()
{
    setProperty(StartTimestamp_Key, Poco::Timestamp());
    return true;
}

bool Service::completeServiceImpl()
{
    setProperty(FinishTimestamp_Key, Poco::Timestamp());
    return true;
}

void Service::setTelegramInputs(knx::cemi::Frame& frame)
{
    // The defaults come first so that they cannot replace the hop count. The mask keeps the low
    // byte: 262 becomes 6.
    frame.setDefaults();
    frame.setHopCount(static_cast<unsigned char>(getValue<unsigned int>(HopCount_In) & 0xFF));
}

void Service::validateInputsImpl() { }

void Service::fireError(int code, const std::string& text)
{
    // A failing listener must not replace the service's own failure.
    try {
        errorSignal_(code, text);
    } catch (const Poco::Exception& e) {
        // Logging can throw too; swallowing that lets run() reach its rethrow, which still raises
        // the original exception.
        try {
            Poco::Logger::get("zadode.services.Service").error("error listener failed: " + e.displayText());
        } catch (...) {
        }
    } catch (...) {
    }
}

void joinInputProperties(const utility::PropertyCollection& from, utility::PropertyCollection& to)
{
    const std::vector<std::string> keys = from.getKeys();
    for (const std::string& key : keys) {
        if (key.compare(0, InputPrefix.size(), InputPrefix) != 0 || to.hasProperty(key))
            continue;
        to.setProperty(key, from.getProperty(key));
        // The secret mark is set apart from the value; without this step the copy would hold the
        // value unmarked.
        if (from.isSecretKey(key))
            to.setSecretKey(key);
    }
}

} // namespace services
} // namespace zadode
