// The broadcast adapters' paths that Java cannot reach (createInstance never
// builds an adapter without a port, and deletes one without helpers): their
// log lines, and that nothing is raised without a JNI helper.
#include "objectserver/LogCapture.h"
#include "vostrel/BroadcastServicesJniAdapter.h"
#include "vostrel/SystemBroadcastServicesJniAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Priority and text of the captured lines in logging order, so comparing two of these also checks
// the sequence.
typedef std::vector<std::pair<Poco::Message::Priority, std::string>> Lines;

const std::string NoServicePortNpe = "Null pointer: Keine gültige ServicePort-Instanz vorhanden.";

// The template parameter is not used inside; it ties the texts to an adapter class so that
// expectLifeCycleWithoutPort can deduce Adapter from its argument.
template <typename Adapter>
struct Case {
    const char* logger;
    const char* className;
    // Kept per adapter because the two destructors word the missing port differently, one as
    // FT12SerialPort and the other as ServicePort.
    const char* destructorWarning;
};

template <typename Adapter>
void expectLifeCycleWithoutPort(const Case<Adapter>& c)
{
    const std::string cls = c.className;
    // The capture has to start before the adapter is built, since the first expected line comes
    // from the constructor.
    LogCapture log(c.logger);
    // Held by a raw pointer so that the destructor can run before log.take(); its warning is the
    // last of the three expected lines.
    auto* adapter = new Adapter(std::shared_ptr<zadode::access::FT12_SerialPort>());
    EXPECT_FALSE(adapter->createHelperInstances(nullptr, nullptr));
    delete adapter;
    EXPECT_EQ((Lines{{Poco::Message::PRIO_ERROR,
                      cls + "::" + cls +
                          "(std::tr1::shared_ptr<zadode::access::FT12_SerialPort>): Keine gültige FT12SerialPort-Instanz "
                          "vorhanden."},
                     {Poco::Message::PRIO_WARNING,
                      "bool " + cls + "::createHelperInstances(JNIEnv*, _jobject*): " + NoServicePortNpe},
                     {Poco::Message::PRIO_WARNING, "virtual " + cls + "::~" + cls + "(): " + c.destructorWarning}}),
              log.take());
}

} // namespace

TEST(BroadcastAdapters, WithoutAPortTheyLogInsteadOfMakingHelpers)
{
    expectLifeCycleWithoutPort(Case<BroadcastServicesJniAdapter>{
        "vostrel.BroadcastServicesJniAdapter", "BroadcastServicesJniAdapter",
        "Keine gültige FT12SerialPort-Instanz vorhanden."});
    expectLifeCycleWithoutPort(Case<SystemBroadcastServicesJniAdapter>{
        "vostrel.SystemBroadcastServicesJniAdapter", "SystemBroadcastServicesJniAdapter",
        "Keine gültige ServicePort-Instanz vorhanden."});
}

TEST(BroadcastAdapters, WithoutAHelperAFailureIsLoggedTwiceAndNothingIsRaised)
{
    BroadcastServicesJniAdapter adapter{std::shared_ptr<zadode::access::FT12_SerialPort>()};
    // Started after the construction here, which keeps the constructor's error about the missing
    // port out of the expected lines.
    LogCapture log("vostrel.BroadcastServicesJniAdapter");
    // No JNI call is made on these paths: the environment may be missing.
    EXPECT_EQ(-1, adapter.individualAddressSerialNumberRead(nullptr, nullptr, 5));
    const std::string sig = "jlong BroadcastServicesJniAdapter::individualAddressSerialNumberRead(JNIEnv*, _jobject*, jlong)";
    // The signature stands twice in the first line, once from the logging and once from the
    // message text. The second line comes from ThrowJavaException, which finds no helper to raise
    // with.
    EXPECT_EQ((Lines{{Poco::Message::PRIO_ERROR, sig + ": " + sig + ": " + NoServicePortNpe + " ErrorCode (0x0)\n"},
                     {Poco::Message::PRIO_ERROR,
                      "virtual void BroadcastServicesJniAdapter::ThrowJavaException(JNIEnv*, std::string, std::string, "
                      "int, const char*): Keine gültige JniHelperFunctions-Instanz vorhanden."}}),
              log.take());

    SystemBroadcastServicesJniAdapter system{std::shared_ptr<zadode::access::FT12_SerialPort>()};
    LogCapture systemLog("vostrel.SystemBroadcastServicesJniAdapter");
    EXPECT_EQ(nullptr, system.findJustPoweredDevices(nullptr, nullptr, 100));
    system.ThrowJavaException(nullptr, "S", "text", -1, "any/Class");
    // Two lines come from findJustPoweredDevices and two from the direct call, so index 2 is the
    // direct call's message. Its code -1 is printed as the unsigned 32-bit value 0xffffffff.
    const Lines lines = systemLog.take();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("S: S: text ErrorCode (0xffffffff)\n", lines[2].second);
}
