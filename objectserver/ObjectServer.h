#pragma once
// The group object server: joins an object store to the shared KNX port,
// offers the operations on group objects, group addresses, associations and
// values, answers and takes in the group telegrams of its objects, and
// reports every change and every handled telegram on its event signal.
//
// Threads and locks: operations run on the caller's thread, received
// telegrams on the kit's signal thread. One recursive store lock serialises
// the store, the objects it hands out and event delivery; listeners run
// under it, on the thread that raised the event, so a listener may call the
// server again on its own thread but must not wait for another thread that
// needs the server. A caller's write or read releases the store lock for its
// send and the wait for its confirmation, so neither other callers nor the
// signal thread's received telegrams wait for that confirmation; the signal
// thread sends its answers under the lock. The callers' sends still go out in
// the order in which they stored (SendTurnstile); a read, which stores
// nothing, waits for its transmission by the port's transmit thread outside
// the turn and the send semaphore. No thread waits for the store lock while
// it holds the port's send semaphore or the send turn.

#include "objectserver/ObjectServerEvents.h"
#include "objectserver/ObjectStore.h"
#include "objectserver/SendTurnstile.h"
#include "zadode/utility/CallGate.h"

#include <boost/signals2.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zadode {
namespace connector {
class AbstractPacket;
}
namespace access {
class KnxPort;
class TelegramPacket;
}

namespace objectserver {

class ObjectServer
{
public:
    typedef boost::signals2::signal<void(const ComObjectList&, int)> EventSignal;

    // Keeps both and subscribes to the packets the port receives.
    ObjectServer(const std::shared_ptr<ObjectStore>& store, const std::shared_ptr<access::KnxPort>& port);
    // No store, no port, no subscription.
    ObjectServer();
    // Ends the subscription (waiting for a telegram still being handled on
    // the signal thread) and disconnects every listener.
    ~ObjectServer();

    ObjectServer(const ObjectServer&) = delete;
    ObjectServer& operator=(const ObjectServer&) = delete;

    void setObjectStore(const std::shared_ptr<ObjectStore>& store);
    // Raises InvalidObjectStoreException when there is none.
    std::shared_ptr<ObjectStore> getObjectStore();
    // Replaces the port and subscribes to its received packets.
    void setAccessPort(const std::shared_ptr<access::KnxPort>& port);
    // Raises InvalidAccessPortException when there is none.
    std::shared_ptr<access::KnxPort> getAccessPort();
    // Ends the current subscription and, when a port is set, subscribes to
    // its received packets.
    void connectPacketSignals();

    EventSignal& getEventSignal() { return eventSignal; }

    // Group objects and values. The objects returned are copies taken under
    // the store lock: the stored ones change on the signal thread, and a
    // caller reads the result after the lock is released. Listeners get the
    // stored objects themselves (they run under the lock).
    void addComObject(const ComObject& object);
    void updateComObject(const ComObject& object);
    void removeComObject(int number);
    ComObjectPtr getData(int number);
    ComObjectPtr setData(int number, const std::vector<unsigned char>& data);
    // Stores the value and sends it as A_GroupValue_Write on the object's
    // send group address; with force also when the value did not change.
    // The send runs without the store lock; event 6 follows it under the lock.
    ComObjectPtr writeToBus(int number, const std::vector<unsigned char>& data, bool force);
    // Sends A_GroupValue_Read on the object's send group address and waits up
    // to ReadResponseTimeoutMs for the response; returns the object either way.
    // With the port's transmit thread running the wait counts from the
    // request's transmission; a request still queued when the server is
    // closed is taken back unsent and the read fails (Poco::TimeoutException).
    ComObjectPtr readFromBus(int number);
    // Reads every object with the read-on-init flag that has no value yet,
    // one after the other, pausing pauseMs after each.
    void readOnInit(int pauseMs);

    // Group addresses (they raise no events).
    void addGroupAddress(const std::string& id, unsigned short address, const std::string& name);
    void addGroupAddress(const std::string& id, unsigned short address, const std::string& name,
                         const std::vector<unsigned char>& serialNumber);
    void removeGroupAddress(const std::string& id);

    // Associations.
    void setAssociations(int number, const std::string& sendId, const std::vector<std::string>& receiveIds);
    void getAssociations(int number, std::string& sendId, std::vector<std::string>& receiveIds);
    void removeAssociations(int number);

    void clear();

    // For an owner that is torn down: from now on no caller's read waits for
    // its request's transmission (see readFromBus). For good.
    void close();

    // Received traffic (called on the signal thread).
    void onPacket(const std::shared_ptr<connector::AbstractPacket>& packet);
    void onTelegramPacket(const std::shared_ptr<access::TelegramPacket>& packet);

    // Event delivery.
    void notify(const ComObjectList& objects, int code);
    void notify(const ComObjectPtr& object, int code);
    // Writes back and reports (code 5) the objects whose modified mark is set.
    void notifyModified(const ComObjectList& objects);

    static const long ReadResponseTimeoutMs = 1000;

private:
    typedef std::unique_lock<std::recursive_mutex> StoreLock;

    // A copy of a stored object (empty stays empty); called under the lock.
    static ComObjectPtr snapshot(const ComObjectPtr& stored);

    // Reads the stored object, sets the value and, when it changed, writes
    // the object back and raises event 5.
    ComObjectPtr storeValue(ObjectStore& objects, int number, const std::vector<unsigned char>& data, bool& changed);

    std::shared_ptr<ObjectStore> store;
    std::shared_ptr<access::KnxPort> port;
    EventSignal eventSignal;
    boost::signals2::scoped_connection receiveConnection;
    std::recursive_mutex storeLock;
    SendTurnstile sendTurnstile;
    std::atomic<bool> closed{false};
    utility::CallGate receiveGate;
};

} // namespace objectserver
} // namespace zadode
