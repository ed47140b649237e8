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
    if (!thread_) {
        try {
            if (startHook_)
                startHook_();
            thread_.reset(new connector::CallbackThread(
                "LocReportRenew", [this](connector::CallbackThread& self) { run(self); }));
            thread_->start();
        } catch (const std::system_error& e) {
            thread_.reset();
            throw Poco::SystemException("Cannot start the localisation renewal thread", e.what());
        }
    }
    renewals_.push_back(renewal);
    changed_.notify_all();
    return renewal;
}

void RenewalSchedule::stop(const Handle& renewal)
{
    if (!renewal)
        return;
    std::unique_ptr<connector::CallbackThread> retired;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        renewals_.erase(std::remove(renewals_.begin(), renewals_.end(), renewal), renewals_.end());
        changed_.notify_all();
        if (thread_ && thread_->isCurrent())
            return;
        changed_.wait(lock, [&] { return running_ != renewal; });
        if (!renewals_.empty() || running_ || !thread_)
            return;
        // The last renewal is gone and none runs: that thread ends (a later start makes a new one) and is
        // joined here, outside the lock it needs to see its stop.
        thread_->requestStop();
        retired = std::move(thread_);
        changed_.notify_all();
    }
    retired->join();
}

void RenewalSchedule::setStartHookForTest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    startHook_ = std::move(hook);
}

void RenewalSchedule::run(connector::CallbackThread& self)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (self.stopRequested())
            return;
        if (renewals_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const Handle next = *std::min_element(renewals_.begin(), renewals_.end(),
            [](const Handle& a, const Handle& b) { return a->due < b->due; });
        if (next->due > Clock::now()) {
            changed_.wait_until(lock, next->due);
            continue;
        }
        running_ = next;
        lock.unlock();
        try {
            next->renew();
        } catch (...) {
            // This run only; the period goes on.
        }
        lock.lock();
        running_.reset();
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
