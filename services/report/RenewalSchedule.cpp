#include "services/report/RenewalSchedule.h"

#include "zadode/connector/CallbackThread.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <system_error>

namespace zadode {
namespace services {

struct RenewalSchedule::Renewal {
    std::function<void()> renew;
    Clock::duration period;
    Clock::time_point due;
    bool running = false;
};

RenewalSchedule& RenewalSchedule::instance()
{
    static RenewalSchedule* const schedule = new RenewalSchedule();
    return *schedule;
}

RenewalSchedule::RenewalSchedule() = default;

RenewalSchedule::~RenewalSchedule() = default;

RenewalSchedule::Handle RenewalSchedule::start(std::function<void()> renew, long periodMs)
{
    const Handle renewal = std::make_shared<Renewal>();
    renewal->renew = std::move(renew);
    renewal->period = std::chrono::milliseconds(std::max(periodMs, 1L));
    renewal->due = Clock::now();

    std::lock_guard<std::mutex> lock(mutex_);
    if (!threadActive_) {
        // The thread that ended when it ran out of renewals has let go of the
        // mutex for good: joining it here is short.
        thread_.reset();
        try {
            thread_.reset(new connector::CallbackThread("LocReportRenew", [this](connector::CallbackThread&) { run(); }));
            thread_->start();
        } catch (const std::system_error& e) {
            thread_.reset();
            throw Poco::SystemException("Cannot start the localisation renewal thread", e.what());
        }
        threadActive_ = true;
    }
    renewals_.push_back(renewal);
    changed_.notify_all();
    return renewal;
}

void RenewalSchedule::stop(const Handle& renewal)
{
    if (!renewal)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    renewals_.erase(std::remove(renewals_.begin(), renewals_.end(), renewal), renewals_.end());
    changed_.notify_all();
    if (thread_ && thread_->isCurrent())
        return;
    changed_.wait(lock, [&] { return !renewal->running; });
}

void RenewalSchedule::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (renewals_.empty()) {
            threadActive_ = false;
            return;
        }
        const Handle next = *std::min_element(renewals_.begin(), renewals_.end(),
            [](const Handle& a, const Handle& b) { return a->due < b->due; });
        if (next->due > Clock::now()) {
            changed_.wait_until(lock, next->due);
            continue;
        }
        next->running = true;
        lock.unlock();
        try {
            next->renew();
        } catch (...) {
            // This run only; the period goes on.
        }
        lock.lock();
        next->running = false;
        // Behind time (a long run, a slow line): the runs missed are not made
        // up; the next one keeps to the period's beat.
        const Clock::time_point now = Clock::now();
        next->due += next->period;
        if (next->due <= now)
            next->due += ((now - next->due) / next->period + 1) * next->period;
        changed_.notify_all();
    }
}

} // namespace services
} // namespace zadode
