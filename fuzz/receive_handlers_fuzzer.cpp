// libFuzzer target for the handlers of received packets that decode what any transmitter in
// range sends: the device monitor, the localisation report and the sleep-mode controller's
// receive path. Input: one cEMI message, handed to each handler as the port's signal thread
// hands it. The port has no line, so every send fails at once, and there is no Java VM: the
// controller's Java callbacks fail their precondition and are logged, as without a proxy.
//
// Checks: a fresh monitor holds at most the one record of the message, counted once, whose
// serial part is empty or six octets; the report calls its callback at most once, and only
// for an L_Data.ind; the controller keeps its registered device (its answer cannot go out).
#include "access/DeviceMonitor.h"
#include "services/report/LocalisationReport.h"
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/knx/cemi/MessageCode.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The serial numbers of the controller's registered and listed devices (fuzz/knx.dict).
const std::vector<unsigned char> kRegistered = {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};
const std::vector<unsigned char> kListed = {0x00, 0xFA, 0x01, 0x02, 0x03, 0x05};

std::shared_ptr<zadode::access::FT12_SerialPort>& port() {
    static std::shared_ptr<zadode::access::FT12_SerialPort> p = std::make_shared<zadode::access::FT12_SerialPort>(false);
    return p;
}

void checkMonitor(const std::shared_ptr<zadode::access::TelegramPacket>& packet) {
    zadode::access::DeviceMonitor monitor;
    monitor.onPacket(packet);
    const std::vector<zadode::access::DeviceMonitor::Key> keys = monitor.keys();
    if (keys.size() > 1) std::abort();
    if (keys.empty()) return;
    const std::size_t serial = zadode::access::DeviceMonitor::getSerialNumber(keys[0]).size();
    if (serial != 0 && serial != 6) std::abort();
    if (monitor.get(keys[0]).getIndCount() != 1) std::abort();
}

void checkReport(const std::shared_ptr<zadode::access::TelegramPacket>& packet) {
    int calls = 0;
    zadode::services::LocalisationReport report([&](unsigned short, unsigned short) { ++calls; }, port(), false);
    report.onPacket(packet);
    if (calls > 1) std::abort();
    const std::vector<unsigned char>& bytes = packet->getBuffer();
    if (calls == 1 && bytes[0] != zadode::knx::cemi::MessageCode::L_Data_Ind) std::abort();
}

void checkSleepMode(const std::shared_ptr<zadode::access::TelegramPacket>& packet) {
    DeviceSleepModeControllerJniAdapter controller(port());
    controller.insertDevice(kRegistered, 0x1105, 0xFF, false);
    controller.listForLocalisation({kListed});
    controller.onRxPacket(packet);
    if (!controller.findDevice(kRegistered)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every log line is built and then dropped: the texts' formatting runs too.
    Poco::Logger::root().setChannel(Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel));
    Poco::Logger::setLevel("", Poco::Message::PRIO_TRACE);
    port();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto packet = std::make_shared<zadode::access::TelegramPacket>(std::vector<unsigned char>(data, data + size));
    checkMonitor(packet);
    checkReport(packet);
    checkSleepMode(packet);
    return 0;
}
