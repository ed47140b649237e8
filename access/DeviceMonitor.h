#pragma once

#include "access/DeviceMonitorInfo.h"
#include "zadode/utility/CallGate.h"

#include <Poco/Mutex.h>
#include <boost/signals2.hpp>

#include <functional>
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
// records. Records are never dropped by the monitor itself.
//
// Threads: onPacket runs on the port's signal thread; the record operations
// and setCallback on any thread. recordMutex guards the records and the
// callback and is never held while the callback runs, so the callback may
// call every operation of the monitor, and callers may hold a lock of their
// own (taken before recordMutex) around any call.
//
// The monitor holds no share of the port, only its subscription: once the
// port's last holder lets it go, the monitor hears nothing more.
class DeviceMonitor {
public:
    // (individual address, serial octets: 6 or none). Ordered by address,
    // then by the serial octets as unsigned bytes, the empty serial first.
    typedef std::tuple<int, std::vector<unsigned char>> Key;
    typedef std::function<void(const Key&, const DeviceMonitorInfo&)> Callback;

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
    boost::signals2::scoped_connection packetConnection;
    std::map<Key, DeviceMonitorInfo> records;
    mutable Poco::FastMutex recordMutex;
    Callback callback;
    int callbackEvery;
    // Admits the subscription's calls until the destructor; the slot holds a
    // share, so a late call meets a closed gate, never a freed one.
    std::shared_ptr<utility::CallGate> packetGate;
};

}  // namespace access
}  // namespace zadode
