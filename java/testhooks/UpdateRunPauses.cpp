// Test-only JNI library: lets the Java tests of the update client shorten the update run's
// fixed pauses (the library's own export, which no proxy offers).
#include <jni.h>

extern "C" void vostrel_setUpdateRunPauses(long afterStart, long afterTest, long standardRetry, long stackPoll);

extern "C" JNIEXPORT void JNICALL
Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateRunPauses_set(
    JNIEnv*, jclass, jlong afterStart, jlong afterTest, jlong standardRetry, jlong stackPoll)
{
    vostrel_setUpdateRunPauses(static_cast<long>(afterStart), static_cast<long>(afterTest),
                               static_cast<long>(standardRetry), static_cast<long>(stackPoll));
}
