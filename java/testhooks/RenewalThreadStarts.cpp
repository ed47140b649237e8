// Test-only JNI library: lets the Java tests of the localisation report fail the start of the
// library's renewal thread (the library's own export, which no proxy offers).
#include <jni.h>

extern "C" void vostrel_failRenewalThreadStarts(int count);

extern "C" JNIEXPORT void JNICALL
Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_RenewalThreadStarts_failNext(
    JNIEnv*, jclass, jint count)
{
    vostrel_failRenewalThreadStarts(static_cast<int>(count));
}
