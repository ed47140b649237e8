// The update run's fixed pauses, shortened by the Java tests of the update client through a
// test-only JNI library: the run's pacing has its own tests, and most Java tests look only at
// what reaches Java. The Java proxies cannot reach this.
#include "updateClient/CUpdate.h"
#include "vostrel/Export.h"

extern "C" VOSTREL_EXPORT void vostrel_setUpdateRunPauses(long afterStart, long afterTest, long standardRetry,
                                                          long stackPoll)
{
    CUpdate::Pauses pauses;
    pauses.afterStart = afterStart;
    pauses.afterTest = afterTest;
    pauses.standardRetry = standardRetry;
    pauses.stackPoll = stackPoll;
    CUpdate::setPauses(pauses);
}
