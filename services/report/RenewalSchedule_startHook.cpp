// Fails the next starts of the localisation renewal thread, as a process out
// of threads does, for the Java tests of a failed connect through a test-only
// JNI library: nothing else makes that start fail. The Java proxies cannot
// reach this.
#include "services/report/RenewalSchedule.h"
#include "vostrel/Export.h"

#include <system_error>

extern "C" VOSTREL_EXPORT void vostrel_failRenewalThreadStarts(int count)
{
    zadode::services::RenewalSchedule::instance().setStartHookForTest([left = count]() mutable {
        if (left <= 0)
            return;
        --left;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
}
