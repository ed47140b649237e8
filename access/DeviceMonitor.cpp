/*
 * Turns the packets a port delivers into per-sender reception records in a bounded table. A packet
 * passes the gate captured in connect, is decoded in onPacket before the mutex is taken, and is
 * then counted through hear, which finds or makes the record and moves it to the young end of the
 * age order. The map and the list of key pointers match one to one, so an insertion or removal has
 * to change both under the same lock. The callback gets copies taken under that lock.
 */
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
#include <Poco/Format.h>

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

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

// Delegating first makes packetGate exist before connect copies it, and lets the destructor run if
// connect throws.
DeviceMonitor::DeviceMonitor(KnxPort& port) : DeviceMonitor() { connect(port); }

// The constant needs this definition once it is bound to a reference, as in the arguments of
// Poco::format.
const std::size_t DeviceMonitor::Capacity;

DeviceMonitor::~DeviceMonitor() {
    // The order matters: first no new emission reaches the slot, then the gate turns away a call
    // already under way to it, then admitted calls finish. Only after that is the drop count
    // final.
    packetConnection.disconnect();
    packetGate->close();
    packetGate->waitForOtherThreads();
    std::size_t dropped = 0;
    {
        Poco::FastMutex::ScopedLock lock(recordMutex);
        dropped = drops.takeAll();
    }
    logDropped(dropped);
}

void DeviceMonitor::logDropped(std::size_t dropped) {
    if (dropped == 0) return;
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                   Poco::format("Device table full (%z records): %z records heard longest ago dropped", Capacity,
                                dropped));
}

DeviceMonitorInfo& DeviceMonitor::hear(const Key& key) {
    // One search serves both cases: it finds the record itself or the place where the new key
    // belongs. As it->first is not less than key, key not being less than it->first means they are
    // equal.
    Records::iterator it = records.lower_bound(key);
    if (it != records.end() && !records.key_comp()(key, it->first)) {
        // splice relinks the entry without allocating, so the iterator kept in the record stays
        // valid.
        heardOrder.splice(heardOrder.end(), heardOrder, it->second.heard);
        return it->second.info;
    }
    if (records.size() >= Capacity) {
        // The record heard longest ago becomes the new one: its map node (whose key address its
        // entry in heardOrder keeps) and that entry are reused. The key is copied first, so that
        // nothing after the extraction can throw.
        Key fresh(key);
        Records::iterator oldest = records.find(*heardOrder.front());
        // Example: with keys A, C, D, new key B and C the oldest, the search gave C. C is about to
        // leave the map and cannot serve as the hint, so D does.
        if (oldest == it) ++it;  // still the place of the new key
        Records::node_type node = records.extract(oldest);
        node.key() = std::move(fresh);
        // Only info is reset; heard still denotes the list entry that the next line moves to the
        // end.
        node.mapped().info = DeviceMonitorInfo();
        heardOrder.splice(heardOrder.end(), heardOrder, heardOrder.begin());
        drops.add(DropBurst::Clock::now());
        return records.insert(it, std::move(node))->second.info;
    }
    it = records.emplace_hint(it, key, Record());
    try {
        // If this allocation fails, the new map record is taken out again, since a record without
        // a list entry would break later splices and erasures.
        it->second.heard = heardOrder.insert(heardOrder.end(), &it->first);
    } catch (...) {
        records.erase(it);
        throw;
    }
    return it->second.info;
}

void DeviceMonitor::erase(Records::iterator it) {
    // The list entry goes first, because its iterator is stored in the record that the next line
    // destroys.
    heardOrder.erase(it->second.heard);
    records.erase(it);
}

void DeviceMonitor::connect(KnxPort& port) {
    packetConnection.disconnect();
    std::shared_ptr<utility::CallGate> gate = packetGate;
    packetConnection = port.getPacketSignalRx().connect(
        [this, gate](std::shared_ptr<connector::AbstractPacket> packet) {
            // The pass is tested before `this` is used, as a late call may come after the monitor
            // is gone. It is held until onPacket returns, so the destructor's wait covers the
            // whole call.
            utility::CallGate::Pass pass(*gate);
            if (pass) onPacket(std::move(packet));
        },
        boost::signals2::at_back);
}

void DeviceMonitor::disconnect() { packetConnection.disconnect(); }

void DeviceMonitor::setCallback(Callback cb, int every) {
    // Declared outside the locked block because destroying a callable can run code that calls the
    // monitor, and FastMutex is not recursive.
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
    return it->second.info;
}

void DeviceMonitor::tryGet(const Key& key, DeviceMonitorInfo& out) {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    // Asking for a missing key in a full table therefore drops the oldest record; that drop is
    // logged with a later counted frame or at destruction.
    out = hear(key);
}

void DeviceMonitor::set(const Key& key, const DeviceMonitorInfo& info) {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    hear(key) = info;
}

bool DeviceMonitor::has(const Key& key) const {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    return records.find(key) != records.end();
}

void DeviceMonitor::remove(const Key& key) {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    auto it = records.find(key);
    if (it != records.end()) erase(it);
}

void DeviceMonitor::clear() {
    Poco::FastMutex::ScopedLock lock(recordMutex);
    // Between these two calls the list's pointers dangle, which the held mutex keeps from other
    // threads.
    records.clear();
    heardOrder.clear();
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

        // These outlive the lock because the reference from hear is good only under it: another
        // thread may remove the record afterwards.
        Callback due;
        DeviceMonitorInfo copy;
        std::size_t dropped = 0;
        {
            Poco::FastMutex::ScopedLock lock(recordMutex);
            DeviceMonitorInfo& record = hear(key);
            record.countFrame();
            if (hasRfInfo) record.setRfInfo(rfInfo);
            const std::uint32_t every = static_cast<std::uint32_t>(callbackEvery);
            // The zero test has to precede the modulo. With a period of 3, counts 3, 6 and 9 are
            // due; a record set to 4 with a period of 5 is due at its next frame. A count that
            // wrapped to 0 is due too.
            if (callback && every != 0 && record.getIndCount() % every == 0) {
                due = callback;
                copy = record;
            }
            // Checking pending first spares the clock reading while nothing was dropped.
            if (drops.pending()) dropped = drops.takeDue(DropBurst::Clock::now());
        }
        logDropped(dropped);
        // The callback runs without the mutex; nothing of the monitor is
        // touched after it (it may have destroyed the monitor).
        if (due) due(key, copy);
    } catch (const Poco::Exception& e) {
        // Poco::Exception derives from std::exception, so its handler must come first for
        // displayText to be used.
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING, e.displayText());
    } catch (const std::exception& e) {
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING, std::string(e.what()));
    } catch (...) {
        ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING, std::string("unexpected exception"));
    }
}

}  // namespace access
}  // namespace zadode
