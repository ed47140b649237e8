#pragma once
// RenewalSchedule: runs the periodic renewals of every localisation report on
// one thread of the library, so that any number of reports costs one thread
// and none of POCO's default pool.
//
// A renewal runs at once when it is started and then every period, one
// renewal at a time, the one due longest first. The thread starts with the
// first renewal and is ended and joined by the stop of the last one; its
// waits are condition waits that wake when a renewal is started or stopped.
//
// stop() removes a renewal and waits only for a run of that renewal in
// progress (so that nothing of it follows the stop), never for a period or
// another renewal's run; on the renewal thread itself it does not wait.
// Since the thread serves the reports of every port, a renewal must not wait
// in a port's transmit queue: the reports only queue their switches there.
//
//   RenewalSchedule::Handle h = RenewalSchedule::instance().start(renew, 180000);
//   RenewalSchedule::instance().stop(h);

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zadode {
namespace connector {
class CallbackThread;
}

namespace services {

class RenewalSchedule {
public:
    struct Renewal;
    typedef std::shared_ptr<Renewal> Handle;

    // The process's one schedule; never destroyed, so no exit waits for it.
    static RenewalSchedule& instance();

    // Runs `renew` at once and then every `periodMs` milliseconds until
    // stopped. An exception from `renew` ends that run only. Raises
    // Poco::SystemException when the renewal thread cannot be started.
    Handle start(std::function<void()> renew, long periodMs);
    // Ends the renewal; a null handle is ignored.
    void stop(const Handle& renewal);

    // Called, when set, just before the renewal thread is started (tests
    // only): a std::system_error it raises fails that start as a thread that
    // cannot be created does. An empty hook removes it.
    void setStartHookForTest(std::function<void()> hook);

private:
    typedef std::chrono::steady_clock Clock;

    RenewalSchedule();
    ~RenewalSchedule();
    void run(connector::CallbackThread& self);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Handle> renewals_;
    // The renewal whose run is in progress, if any.
    Handle running_;
    // The renewal thread; null while no renewal runs.
    std::unique_ptr<connector::CallbackThread> thread_;
    std::function<void()> startHook_;
};

} // namespace services
} // namespace zadode
