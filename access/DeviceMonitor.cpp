#include "access/DeviceMonitor.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/access/KnxPort.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/KitLog.h"
#include "zadode/knx/GenericTelegram.h"
#include "zadode/knx/cemi/Frame.h"
#include "zadode/knx/cemi/MessageCode.h"
#include "zadode/knx/cemi/RfAdditionalInfo.h"

#include <Poco/Exception.h>

#include <cstdint>
#include <exception>
#include <string>

namespace zadode {
namespace access {

namespace {
const char* const kLogger = "zadode.access.DeviceMonitor";

// A cEMI frame of any message code whose payload the greedy formatter takes.
typedef knx::GenericTelegram<knx::cemi::Frame, 0, true, false> AnyFrame;

// The RF-Info octet of valid RF information; false without it. Additional
// information too short for the block counts as none: the frame still counts.
bool readRfInfo(const knx::cemi::Frame& frame, std::uint8_t& rfInfo) {
    const std::vector<unsigned char>& info = frame.getAdditionalInfoBuffer();
    if (info.empty()) return false;
    knx::cemi::RfAdditionalInfo rf;
    try {
        rf.read(info);
    } catch (const Poco::Exception&) {
        return false;
    }
    if (!rf.isValid()) return false;
    rfInfo = rf.getRfInfo();
    return true;
}
}  // namespace

DeviceMonitor::DeviceMonitor() : callbackEvery(0), packetGate(std::make_shared<utility::CallGate>()) {}

DeviceMonitor::DeviceMonitor(KnxPort& port) : DeviceMonitor() { connect(port); }

DeviceMonitor::~DeviceMonitor() {
    packetConnection.disconnect();
    packetGate->close();
    packetGate->waitForOtherThreads();
}

void DeviceMonitor::connect(KnxPort& port) {
    packetConnection.disconnect();
    std::shared_ptr<utility::CallGate> gate = packetGate;
    packetConnection = port.getPacketSignalRx().connect(
        [this, gate](std::shared_ptr<connector::AbstractPacket> packet) {
            utility::CallGate::Pass pass(*gate);
            if (pass) onPacket(std::move(packet));
        },
        boost::signals2::at_back);
}

void DeviceMonitor::disconnect() { packetConnection.disconnect(); }

void DeviceMonitor::setCallback(Callback cb, int every) {
    Callback previous;
    {
        Poco::FastMutex::ScopedLock lock(recordMutex);
        previous.swap(callback);
        callback = std::move(cb);
        callbackEvery = every;
    }
    // The previous callback object goes here, outside the mutex.
}

DeviceMonitorInfo DeviceMonitor::get(const Key& key) const {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    auto it = records.find(key);
    if (it == records.end()) throw AccessPortException("Associated DeviceMonitorInfo not found", 4096);
    return it->second;
}

void DeviceMonitor::tryGet(const Key& key, DeviceMonitorInfo& out) {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    out = records[key];
}

void DeviceMonitor::set(const Key& key, const DeviceMonitorInfo& info) {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    records[key] = info;
}

bool DeviceMonitor::has(const Key& key) const {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    return records.find(key) != records.end();
}

void DeviceMonitor::remove(const Key& key) {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    records.erase(key);
}

void DeviceMonitor::clear() {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    records.clear();
}

std::vector<DeviceMonitor::Key> DeviceMonitor::keys() const {
    std::vector<Key> out;
    Poco::FastMutex::ScopedLock lock(recordMutex);
    out.reserve(records.size());
    for (const auto& record : records) out.push_back(record.first);
    return out;
}

void DeviceMonitor::onPacket(std::shared_ptr<connector::AbstractPacket> packet) noexcept {
    try {
        std::shared_ptr<TelegramPacket> telegram = TelegramPacket::convert(packet, false);
        if (!telegram) return;

        AnyFrame frame;
        frame.setMessageCode(0);
        frame.addFormatter(frame.getGreedyFormatter());
        frame.read(telegram->getBuffer());
        if (!frame.isValid() || frame.getMessageCode() != knx::cemi::MessageCode::L_Data_Ind) return;

        Key key(static_cast<int>(frame.getSrcAddress()), std::vector<unsigned char>());
        knx::cemi::extractRfAddress(frame, std::get<1>(key));
        std::uint8_t rfInfo = 0;
        const bool hasRfInfo = readRfInfo(frame, rfInfo);

        Callback due;
        DeviceMonitorInfo copy;
        {
            Poco::FastMutex::ScopedLock lock(recordMutex);
            DeviceMonitorInfo& record = records[key];
            record.countFrame();
            if (hasRfInfo) record.setRfInfo(rfInfo);
            const std::uint32_t every = static_cast<std::uint32_t>(callbackEvery);
            if (callback && every != 0 && record.getIndCount() % every == 0) {
                due = callback;
                copy = record;
            }
        }
        // The callback runs without the mutex; nothing of the monitor is
        // touched after it (it may have destroyed the monitor).
        if (due) due(key, copy);
    } catch (const Poco::Exception& e) {
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING, e.displayText());
    } catch (const std::exception& e) {
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING, std::string(e.what()));
    } catch (...) {
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING, std::string("unexpected exception"));
    }
}

}  // namespace access
}  // namespace zadode
