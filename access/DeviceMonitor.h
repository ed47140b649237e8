#pragma once

#include "access/DeviceMonitorInfo.h"
#include "access/DropBurst.h"
#include "zadode/utility/CallGate.h"

#include <Poco/Mutex.h>
#include <boost/signals2.hpp>

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace zadode {
namespace connector {
class AbstractPacket;
}
namespace access {

class KnxPort;

// Reception statistics of the KNX RF devices heard on one port: the
// L_Data.ind frames of each sender are counted, and the RF-Info octet of the
// sender's latest frame with valid RF information is kept. A registered
// callback runs for every N-th counted frame of a record.
//
// A record is keyed by the sender's individual address and its six serial
// octets, which only a system broadcast with valid RF information carries
// (otherwise the serial part is empty): a device heard both ways owns two
// records.
//
// The table holds at most `Capacity` records. System broadcasts of every
// RF domain pass the port's domain filter, so any transmitter in range can
// name new serial numbers at the line's pace; without a bound the table
// would grow for good. When a record is to be made in a full table, the
// record heard longest ago goes first (a record counts as heard when a
// frame counts for it or when set or tryGet writes it). The drops are
// logged at error priority, the default level, once per burst with their
// count (see DropBurst): at the first counted frame after the burst ended,
// or when the monitor goes. Below the cap nothing is ever dropped.
//
// Threads: onPacket runs on the port's signal thread; the record operations
// and setCallback on any thread. recordMutex guards the records (with their
// order and the drop count) and the callback and is never held while the
// callback runs or a line is logged, so the callback may call every
// operation of the monitor, and callers may hold a lock of their own (taken
// before recordMutex) around any call.
//
// The monitor holds no share of the port, only its subscription: once the
// port's last holder lets it go, the monitor hears nothing more.
class DeviceMonitor {
public:
    // (individual address, serial octets: 6 or none). Ordered by address,
    // then by the serial octets as unsigned bytes, the empty serial first.
    typedef std::tuple<int, std::vector<unsigned char>> Key;
    typedef std::function<void(const Key&, const DeviceMonitorInfo&)> Callback;

    // Records at most: 8,192 devices heard both with and without their
    // serial number, far more than one gateway's radio installation holds
    // (some hundred devices), and about 4 MB of table.
    static const std::size_t Capacity = 16384;

    DeviceMonitor();
    explicit DeviceMonitor(KnxPort& port);
    // Drops the subscription and waits for a frame in work on another
    // thread, callback included. From inside the callback it does not wait:
    // onPacket touches nothing of the monitor once its callback has run.
    ~DeviceMonitor();

    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

    // Subscribes onPacket at the end of the port's received-packet slots,
    // replacing an earlier subscription. Records and callback stay.
    void connect(KnxPort& port);
    void disconnect();

    // Replaces the callback (empty: none) and its period in counted frames
    // of one record (0: never). A call that became due before may still
    // run once after this returns.
    void setCallback(Callback cb, int every);

    // A copy of the record; AccessPortException "Associated DeviceMonitorInfo
    // not found" (4096) when there is none.
    DeviceMonitorInfo get(const Key& key) const;
    // A copy of the record, which is made (zero) when missing.
    void tryGet(const Key& key, DeviceMonitorInfo& out);
    void set(const Key& key, const DeviceMonitorInfo& info);
    bool has(const Key& key) const;
    void remove(const Key& key);
    void clear();
    // Every key, in key order.
    std::vector<Key> keys() const;

    static bool isRfAddress(const Key& key) { return std::get<1>(key).size() == 6; }
    static int getAddress(const Key& key) { return std::get<0>(key); }
    static std::vector<unsigned char> getSerialNumber(const Key& key) { return std::get<1>(key); }

    // Counts one received packet; only cEMI L_Data.ind frames count. Never
    // throws: a failure is logged and the frame dropped.
    void onPacket(std::shared_ptr<connector::AbstractPacket> packet) noexcept;

private:
    // The keys in the order they were heard, the one heard longest ago
    // first; each points at the key of its record's map node.
    typedef std::list<const Key*> HeardOrder;
    struct Record {
        DeviceMonitorInfo info;
        HeardOrder::iterator heard;
    };
    typedef std::map<Key, Record> Records;

    // The record of the key, made (zero) when missing, as the one heard
    // last. Under recordMutex; one lookup, and one more when a full table
    // drops its oldest record.
    DeviceMonitorInfo& hear(const Key& key);
    void erase(Records::iterator it);
    // Writes the log line of a burst of `dropped` records, when not 0.
    static void logDropped(std::size_t dropped);

    boost::signals2::scoped_connection packetConnection;
    Records records;
    HeardOrder heardOrder;
    DropBurst drops;
    mutable Poco::FastMutex recordMutex;
    Callback callback;
    int callbackEvery;
    // Admits the subscription's calls until the destructor; the slot holds a
    // share, so a late call meets a closed gate, never a freed one.
    std::shared_ptr<utility::CallGate> packetGate;
};

}  // namespace access
}  // namespace zadode
