#include "zadode/services/Services.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

using namespace zadode::services;

namespace {

// The property text without the construction times, which differ between objects.
std::string keysAndValues(const Service& service)
{
    // The text has one property per line. The lengths 18 and 19 below are those of the two time
    // keys, so just the start of a line is compared, whatever its value.
    std::istringstream lines(service.toString());
    std::string line;
    std::string result;
    while (std::getline(lines, line))
        if (line.compare(0, 18, "service.start_time") != 0 && line.compare(0, 19, "service.finish_time") != 0)
            result += line + "\n";
    return result;
}

// An addressing base on its own has no step to run.
template <class Base> class Bare : public Base {
public:
    using Base::Base;

protected:
    // Never called here; it exists so that the base can be instantiated.
    bool runImpl() override { return true; }
};

// Maps a service to the type that is really built. By default that is the service itself; the
// specialisations below put Bare around the three bases.
template <class S> struct Concrete {
    typedef S type;
};
template <> struct Concrete<DeviceService> {
    typedef Bare<DeviceService> type;
};
template <> struct Concrete<BroadcastService> {
    typedef Bare<BroadcastService> type;
};
template <> struct Concrete<SystemBroadcastService> {
    typedef Bare<SystemBroadcastService> type;
};

// Every way to build a service gives it its label and its own defaults; one
// built from another takes over the port and the other's foreign inputs only.
template <class Kind> void checkConstructors(const std::string& label)
{
    typedef typename Concrete<Kind>::type S;
    SCOPED_TRACE(label);
    // Checked at compile time: a port must not turn into a service silently, for instance when
    // passed to a function that takes a service.
    static_assert(!std::is_convertible<std::shared_ptr<ServicePort>, S>::value, "port constructor is explicit");
    static_assert(std::is_constructible<S, const Service&>::value, "");

    const auto port = std::make_shared<ServicePort>(nullptr);
    const S fresh;
    EXPECT_EQ(label, fresh.getServiceType());
    EXPECT_EQ(nullptr, fresh.getServicePortPtr());

    S onPort(port);
    EXPECT_EQ(label, onPort.getServiceType());
    EXPECT_EQ(port, onPort.getServicePortPtr());
    // The port does not show up in the property text, so a service with one and a service without
    // must print alike.
    EXPECT_EQ(keysAndValues(fresh), keysAndValues(onPort));

    // Four changes that must fare differently: the hop count and time-out fall back to the
    // defaults, the foreign input is carried over, and the foreign output is dropped.
    onPort.setProperty("input.hop_count", 3);
    onPort.setProperty("service.timeout", 50u);
    onPort.setProperty("input.Foreign", 42);
    onPort.setProperty("output.Foreign", 43);
    S expected;
    expected.setProperty("input.Foreign", 42);
    const S copy(onPort);
    // The cast picks the constructor that takes a Service; without it the copy constructor would
    // be chosen and tested twice.
    const S fromService(static_cast<const Service&>(onPort));
    // Goes over pointers because a list of S values would copy both objects again and check those
    // copies instead.
    for (const S* built : {&copy, &fromService}) {
        EXPECT_EQ(port, built->getServicePortPtr());
        EXPECT_EQ(keysAndValues(expected), keysAndValues(*built));
    }
}

} // namespace

TEST(ServiceConstruction, EveryServiceHasItsLabelAndDefaultsHoweverItIsBuilt)
{
    // These three are built as Bare, yet must carry the label of the base itself.
    checkConstructors<DeviceService>("DeviceService");
    checkConstructors<BroadcastService>("BroadcastService");
    checkConstructors<SystemBroadcastService>("SystemBroadcastService");
    checkConstructors<AuthorizeRequest>("AuthorizeRequest");
    checkConstructors<DeviceDescriptorType0Read>("DeviceDescriptorType0Read");
    checkConstructors<DeviceDescriptorType2Read>("DeviceDescriptorType2Read");
    checkConstructors<DomainAddressProgModeRead>("DomainAddressProgModeRead");
    checkConstructors<DomainAddressProgModeWrite>("DomainAddressProgModeWrite");
    checkConstructors<DomainAddressSelectiveRead>("DomainAddressSelectiveRead");
    checkConstructors<DomainAddressSerialNumberRead>("DomainAddressSerialNumberRead");
    checkConstructors<DomainAddressSerialNumberWrite>("DomainAddressSerialNumberWrite");
    checkConstructors<FunctionPropertyCommand>("FunctionPropertyCommand");
    checkConstructors<FunctionPropertyStateRead>("FunctionPropertyStateRead");
    checkConstructors<GroupValueWrite>("GroupValueWrite");
    checkConstructors<IndividualAddressProgModeRead>("IndividualAddressProgModeRead");
    checkConstructors<IndividualAddressProgModeWrite>("IndividualAddressProgModeWrite");
    checkConstructors<IndividualAddressSerialNumberRead>("IndividualAddressSerialNumberRead");
    checkConstructors<IndividualAddressSerialNumberWrite>("IndividualAddressSerialNumberWrite");
    checkConstructors<KeyWrite>("KeyWrite");
    checkConstructors<NetworkParameterReadDevice>("NetworkParameterReadDevice");
    checkConstructors<NetworkParameterReadSystemBroadcast>("NetworkParameterReadSystemBroadcast");
    checkConstructors<NetworkParameterWriteBroadcast>("NetworkParameterWriteBroadcast");
    checkConstructors<NetworkParameterWriteDevice>("NetworkParameterWriteDevice");
    checkConstructors<NetworkParameterWriteSystemBroadcast>("NetworkParameterWriteSystemBroadcast");
    checkConstructors<ObjectIndexRead>("ObjectIndexRead");
    checkConstructors<PropertyDescriptionRead>("PropertyDescriptionRead");
    checkConstructors<PropertyValueRead>("PropertyValueRead");
    checkConstructors<PropertyValueWrite>("PropertyValueWrite");
    checkConstructors<ReadDownloadCounter>("ReadDownloadCounter");
    checkConstructors<ReadProgMode>("ReadProgMode");
    checkConstructors<RestartDeviceType0>("RestartDeviceType0");
    checkConstructors<RestartDeviceType1>("RestartDeviceType1");
    checkConstructors<SwitchProgMode>("SwitchProgMode");
    checkConstructors<UserMemoryRead>("UserMemoryRead");
    checkConstructors<UserMemoryWrite>("UserMemoryWrite");
}
