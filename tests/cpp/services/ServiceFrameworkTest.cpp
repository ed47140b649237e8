/*
 * Checks what the kit's services share: the hooks of a run and their order, default keys, joining
 * inputs from another service, exception classes and error-code names. A probe service records
 * which hooks the framework calls, and the tests compare that list with the stored error code, the
 * error signal and what run() throws. The service ports here wrap a null KNX port, which is enough
 * for a probe whose step sends nothing, while the two key-carrying services end in
 * AccessPortNotSetException. Expected codes are written as plain numbers, so a renumbered constant
 * in the library fails here.
 */
#include "zadode/services/AuthorizeRequest.h"
#include "zadode/services/BroadcastService.h"
#include "zadode/services/DeviceService.h"
#include "zadode/services/FunctionPropertyCommand.h"
#include "zadode/services/FunctionPropertyStateRead.h"
#include "zadode/services/KeyWrite.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesErrorCodes.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/SystemBroadcastService.h"

#include <gtest/gtest.h>

#include "zadode/access/AccessPortException.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

using namespace zadode::services;

namespace {

// A service whose own step is given by the test, recording what the framework
// calls and in which order.
class ProbeService : public DeviceService {
public:
    using DeviceService::DeviceService;
    // Called from runImpl. A step fails by throwing, since runImpl has no path that returns false.
    std::function<void()> step;
    // A run only appends to this list, so a test that runs the probe twice and compares the calls
    // has to clear it in between.
    std::vector<std::string> calls;

protected:
    bool prepareServiceImpl() override
    {
        calls.push_back("prepare");
        return DeviceService::prepareServiceImpl();
    }
    bool completeServiceImpl() override
    {
        calls.push_back("complete");
        return DeviceService::completeServiceImpl();
    }
    void validateInputsImpl() override
    {
        // The entry is made before the base check, so a check that throws still leaves "validate"
        // in the list.
        calls.push_back("validate");
        DeviceService::validateInputsImpl();
    }
    bool runImpl() override
    {
        calls.push_back("run");
        // Calling an empty std::function would throw std::bad_function_call, so a probe without a
        // step just succeeds.
        if (step)
            step();
        return true;
    }
};

// An addressing base with an own step that does nothing.
template <class Base> class Bare : public Base {
protected:
    bool runImpl() override { return true; }
};

// The ServicePort exists, so a run gets past the check for a missing port; only the KNX port
// inside it is null. A service that tries to send over it ends in AccessPortNotSetException.
std::shared_ptr<ServicePort> portWithoutKnxPort()
{
    return std::make_shared<ServicePort>(nullptr);
}

} // namespace

TEST(ServiceFramework, ConstructorWritesTheDefaultKeys)
{
    ProbeService service;
    EXPECT_EQ("DeviceService", service.getServiceType());
    EXPECT_EQ(1000u, service.getTimeout());
    EXPECT_FALSE(service.getValue<bool>("service.running"));
    EXPECT_FALSE(service.getValue<bool>("service.cancel"));
    EXPECT_EQ(0, service.getErrorCode());
    EXPECT_EQ(6, service.getValue<int>("input.hop_count"));
    EXPECT_EQ(0x1101, service.getIndividualAddress());
    // Both timestamps hold something before the first run, so a reader need not treat a service
    // that has not run yet as a special case.
    EXPECT_FALSE(service.getProperty("service.start_timestamp").isEmpty());
    EXPECT_FALSE(service.getProperty("service.finish_timestamp").isEmpty());
    // Bare brings no type name of its own, so the expected text is the name of the base it wraps.
    EXPECT_EQ("BroadcastService", Bare<BroadcastService>().getServiceType());
    EXPECT_EQ("SystemBroadcastService", Bare<SystemBroadcastService>().getServiceType());
}

// With no service port the run stops before prepare, validate and run; only the complete hook is
// called. run() still returns true, so a caller learns of the failure from the error code or the
// signal, not from the return value or an exception.
TEST(ServiceFramework, RunWithoutServicePortRecords8194AndRaisesNothing)
{
    ProbeService service;
    std::vector<int> codes;
    service.getErrorSignal().connect([&](int code, const std::string& text) {
        codes.push_back(code);
        EXPECT_EQ("Service port not set", text);
    });
    EXPECT_TRUE(service.run());
    EXPECT_EQ(8194, service.getErrorCode());
    // Collecting the codes in a vector also shows that the signal fired exactly once.
    EXPECT_EQ(std::vector<int>{8194}, codes);
    EXPECT_EQ(std::vector<std::string>{"complete"}, service.calls);
    EXPECT_THROW(service.getServicePort(), ServicePortNotSetException);
}

// Each case gives a fresh probe one step. When the step throws, run() stores a code, signals it
// once and lets the exception through to the caller.
TEST(ServiceFramework, RunOrderAndFailureRecording)
{
    struct Case {
        const char* what;
        std::function<void()> step;
        int expectedCode;
        std::vector<std::string> expectedCalls;
    };
    // There is no "complete" here: a run whose step throws skips completeServiceImpl, so work
    // placed in that hook is not done after such a failure.
    const std::vector<std::string> failedRun{"prepare", "validate", "run"};
    // Poco::TimeoutException carries code 0 by default, which would read as success in
    // getErrorCode(), so 8192 is stored instead. A nonzero code from outside the kit, such as
    // 4106, is stored unchanged.
    const Case cases[] = {
        {"success", [] {}, 0, {"prepare", "validate", "run", "complete"}},
        {"kit exception keeps its code", [] { throw DeviceErrorException("ObjectIndex mismatch"); }, 8198, failedRun},
        {"code 0 becomes 8192", [] { throw Poco::TimeoutException(); }, 8192, failedRun},
        {"other POCO code kept", [] { throw Poco::Exception("x", 4106); }, 4106, failedRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeService service(portWithoutKnxPort());
        service.setProperty("output.Kept", 7); // outputs survive a run
        service.step = c.step;
        std::vector<int> signalled;
        service.getErrorSignal().connect([&](int code, const std::string&) { signalled.push_back(code); });
        if (c.expectedCode == 0) {
            EXPECT_TRUE(service.run());
            EXPECT_TRUE(signalled.empty());
        } else {
            // Only the Poco base class is asked for here; the next test checks that the exact
            // class survives.
            EXPECT_THROW(service.run(), Poco::Exception);
            EXPECT_EQ(std::vector<int>{c.expectedCode}, signalled);
        }
        EXPECT_EQ(c.expectedCode, service.getErrorCode());
        EXPECT_EQ(c.expectedCalls, service.calls);
        // Checked after both outcomes, so the running flag has to be cleared on the throwing path
        // too.
        EXPECT_FALSE(service.isRunning());
        EXPECT_EQ(7, service.getValue<int>("output.Kept"));
    }
}

TEST(ServiceFramework, RethrowKeepsTheDynamicTypeAndIndividualAddressZeroIsRefused)
{
    ProbeService service(portWithoutKnxPort());
    service.setIndividualAddress(0);
    try {
        service.run();
        // FAIL returns from the test at once, so nothing below is checked if address 0 is
        // accepted.
        FAIL() << "address 0 must be refused";
    } catch (const InvalidInputParameterException& e) {
        // displayText() joins the exception's name and message with a colon, so the message itself
        // is just the refused key.
        EXPECT_EQ("Invalid input parameter: input.IndividualAddress", e.displayText());
        EXPECT_EQ(8197, e.code());
    }
    // Validation comes before the service's own step, so a refused input stops the run before
    // anything could be sent.
    EXPECT_EQ((std::vector<std::string>{"prepare", "validate"}), service.calls);

    service.setIndividualAddress(0x1105);
    service.calls.clear();
    service.step = [] { throw NegativeConfirmException(); };
    // EXPECT_THROW catches NegativeConfirmException and not its bases, so an exception sliced to a
    // base class on its way through run() would fail here.
    EXPECT_THROW(service.run(), NegativeConfirmException);
    EXPECT_EQ(8196, service.getErrorCode());
    // A new run starts with the error code cleared again.
    service.step = nullptr;
    EXPECT_TRUE(service.run());
    EXPECT_EQ(0, service.getErrorCode());
}

// A key the new service already has keeps its own default: address 0x1234, hop count 3 and timeout
// 5 do not arrive. An input it lacks is joined, so input.Foreign arrives as 42, while the output
// stays behind.
TEST(ServiceFramework, ConstructionFromAnotherServiceJoinsOnlyForeignInputs)
{
    auto port = portWithoutKnxPort();
    ProbeService other(port);
    other.setIndividualAddress(0x1234);
    other.setProperty("input.hop_count", 3);
    other.setProperty("input.Foreign", 42);
    other.setProperty("input.Key", 99u);
    other.setSecretKey("input.Key");
    other.setProperty("output.Result", 1);
    other.setProperty("service.timeout", 5u);

    // The cast picks the constructor that takes a Service; without it the copy constructor would
    // be the better match and the joining would not be tested.
    ProbeService copy(static_cast<const Service&>(other));
    // The port is shared, not rebuilt: both services hold the same pointer.
    EXPECT_EQ(port, copy.getServicePortPtr());
    EXPECT_EQ(0x1101, copy.getIndividualAddress());
    EXPECT_EQ(6, copy.getValue<int>("input.hop_count"));
    EXPECT_EQ(42, copy.getValue<int>("input.Foreign"));
    // The secret mark is joined along with the value; taking over the value alone would leave an
    // unmarked key.
    EXPECT_TRUE(copy.isSecretKey("input.Key"));
    EXPECT_FALSE(copy.hasProperty("output.Result"));
    EXPECT_EQ(1000u, copy.getTimeout());
}

// Without a message, name(), what() and displayText() give the same text. Three classes share code
// 8196, so the code alone cannot tell a timeout from a negative confirmation; a caller that needs
// the difference has to go by the class.
TEST(ServiceExceptions, NamesCodesAndHierarchy)
{
    struct Case {
        // Held as the Poco base, so name() and clone() are reached through virtual calls, as in a
        // handler that catches Poco::Exception.
        std::shared_ptr<Poco::Exception> e;
        const char* name;
        int code;
    };
    const Case cases[] = {
        {std::make_shared<ServicesException>(), "zadodeServices exception", 8192},
        {std::make_shared<UnknownServiceTypeException>(), "Unknown service type", 8193},
        {std::make_shared<ServicePortNotSetException>(), "Service port not set", 8194},
        {std::make_shared<OperationCancelledException>(), "Operation cancelled", 8195},
        {std::make_shared<NoResponseFromDeviceException>(), "No response from device", 8196},
        {std::make_shared<ResponseTimeoutException>(), "Response Timeout", 8196},
        {std::make_shared<NegativeConfirmException>(), "Negative L_DATA_Con", 8196},
        {std::make_shared<InvalidInputParameterException>(), "Invalid input parameter", 8197},
        {std::make_shared<DeviceErrorException>(), "Device error", 8198},
        {std::make_shared<ObjectTypeNotSupportedException>(), "The object type is not supported by the remote device",
            8199},
        {std::make_shared<PropertyIdNotSupportedException>(), "The PID is not supported by the remote device", 8200},
        {std::make_shared<NoDeviceInProgModeException>(), "No device in programming mode", 8201},
        {std::make_shared<MoreDevicesInProgModeException>(), "More than one device in programming mode", 8202},
        {std::make_shared<WriteIndAddrFailedException>(), "Writing individual address failed", 8203},
        {std::make_shared<WriteDomainAddrFailedException>(), "Writing domain address failed", 8204},
        {std::make_shared<AccessPortNotSetException>(), "Access port not set", 8205},
        {std::make_shared<NegativeResponseException>(), "Negative Response", 8206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_EQ on two C strings would compare their addresses; STREQ compares the text.
        EXPECT_STREQ(c.name, c.e->name());
        EXPECT_STREQ(c.name, c.e->what());
        EXPECT_EQ(c.name, c.e->displayText());
        EXPECT_EQ(c.code, c.e->code());
        EXPECT_NE(nullptr, dynamic_cast<ServicesException*>(c.e.get()));
        // clone and rethrow keep the class.
        std::unique_ptr<Poco::Exception> clone(c.e->clone());
        // A class that did not override clone() would come back as its base and show the base's
        // name.
        EXPECT_STREQ(c.name, clone->name());
        EXPECT_EQ(c.code, clone->code());
    }
    EXPECT_EQ("Device error: SerialNumber mismatch", DeviceErrorException("SerialNumber mismatch").displayText());
    EXPECT_THROW(NegativeConfirmException().rethrow(), NegativeConfirmException);

    // The catch orders of the callers depend on these relations.
    static_assert(std::is_base_of<NoResponseFromDeviceException, NegativeConfirmException>::value, "");
    // Both classes carry 8196, yet a handler for the timeout must not take a negative
    // confirmation.
    static_assert(!std::is_base_of<ResponseTimeoutException, NegativeConfirmException>::value, "");
    static_assert(!std::is_base_of<DeviceErrorException, NegativeResponseException>::value, "");
    static_assert(!std::is_base_of<DeviceErrorException, ObjectTypeNotSupportedException>::value, "");
    static_assert(!std::is_base_of<PropertyIdNotSupportedException, ObjectTypeNotSupportedException>::value, "");
    // A handler for ServicesException does not catch access-port failures, so a caller that
    // expects both has to handle both.
    static_assert(!std::is_base_of<ServicesException, zadode::access::AccessPortException>::value, "");
}

// For the named codes the two functions undo each other: 8194 gives
// "ServicesErrorCodes::ServicePortNotSet", and that text gives 8194 again. Other codes share one
// fallback text, which turns back into -1 and not into the code it came from.
TEST(ServicesErrorCodes, NamesAndTheirInverse)
{
    const std::pair<int, const char*> named[] = {
        {0, "None"},
        {8192, "ServiceError"},
        {8193, "UnknownServiceType"},
        {8194, "ServicePortNotSet"},
        {8195, "OperationCancelled"},
        {8196, "NoResponseFromDevice"},
        {8197, "InvalidInputParameter"},
        {8198, "DeviceError"},
        {8199, "ObjectTypeNotSupported"},
        {8200, "PropertyIdNotSupported"},
        {8201, "NoDeviceInProgMode"},
        {8202, "MoreDevicesInProgMode"},
        {8203, "WriteIndAddrFailed"},
        {8204, "WriteDomainAddrFailed"},
        {8205, "AccessPortNotSet"},
    };
    for (const auto& n : named) {
        const std::string text = std::string("ServicesErrorCodes::") + n.second;
        EXPECT_EQ(text, ServicesErrorCodes::toString(n.first));
        EXPECT_EQ(n.first, ServicesErrorCodes::fromString(text));
    }
    // 8206 is the code of NegativeResponseException but has no name here, so it falls back like
    // the unrelated codes. 8191 lies one below the first service code.
    for (int code : {8206, 1, -1, 8191, 4106, 12289})
        EXPECT_EQ("Unknown ServicesErrorCodes Error Code", ServicesErrorCodes::toString(code)) << code;
    // A match needs the full prefix and the exact case: "None" lacks the prefix, and "none"
    // differs from the name of code 0 in one letter.
    for (const char* text : {"Unknown ServicesErrorCodes Error Code", "", "None", "ServicesErrorCodes::none",
             "ServicesErrorCodes::NegativeResponse"})
        EXPECT_EQ(-1, ServicesErrorCodes::fromString(text)) << text;
}

TEST(ServiceFramework, KitServiceFromAnotherKeepsItsOwnInputsAndKeysStayHidden)
{
    auto port = portWithoutKnxPort();
    FunctionPropertyCommand command(port);
    command.setProperty("input.ObjectIndex", static_cast<unsigned char>(5));
    command.setProperty("input.hop_count", 3);
    command.setProperty("service.timeout", 50u);
    command.setProperty("input.Extra", 1);

    // The state read has its own object index and hop count, so the 5 and 3 of the command give
    // way to 0 and 6; only input.Extra, which it lacks, is joined.
    FunctionPropertyStateRead state(command);
    EXPECT_EQ("FunctionPropertyStateRead", state.getServiceType());
    EXPECT_EQ(0, state.getValue<int>("input.ObjectIndex"));
    EXPECT_EQ(6, state.getValue<int>("input.hop_count"));
    EXPECT_EQ(1000u, state.getTimeout());
    EXPECT_EQ(1, state.getValue<int>("input.Extra"));
    EXPECT_EQ(port, state.getServicePortPtr());

    // The property text that the bridges log never shows a key, also not
    // once the run has failed; neither does the failure.
    AuthorizeRequest authorize(port);
    KeyWrite keyWrite(port);
    try {
        // The key is stored in input.Key before the send fails, so the failed service still holds
        // it when its text is checked below.
        authorize.run(0x1105, 0x12345678);
        ADD_FAILURE() << "a service port without KNX port cannot send";
    } catch (const AccessPortNotSetException& e) {
        EXPECT_EQ("Access port not set", e.displayText());
    }
    EXPECT_THROW(keyWrite.run(0x1105, 1, 0x12345678), AccessPortNotSetException);
    for (const Service* s : {static_cast<const Service*>(&authorize), static_cast<const Service*>(&keyWrite)}) {
        const std::string text = s->toString();
        // The newline makes the match cover the whole value, so a mask followed by leftover digits
        // would fail.
        EXPECT_NE(std::string::npos, text.find("input.Key::********\n")) << text;
        // 305419896 is 0x12345678 in decimal; the next check looks for the hex digits.
        EXPECT_EQ(std::string::npos, text.find("305419896")) << text;
        EXPECT_EQ(std::string::npos, text.find("12345678")) << text;
    }
    // Only the text is masked: code that asks for the key still gets its value.
    EXPECT_EQ(0x12345678u, authorize.getValue<unsigned int>("input.Key"));
}
