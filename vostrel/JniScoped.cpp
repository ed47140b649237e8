/*
 * Finds the running thread's JNI environment, attaching the thread if needed, and on destruction
 * undoes only an attachment it made itself.
 */
#include "vostrel/JniScoped.h"

namespace vostrel {

ScopedJniThread::ScopedJniThread(JavaVM* vm) noexcept : vm_(vm) {
    if (vm_ == nullptr) return;
    void* env = nullptr;
    const jint state = vm_->GetEnv(&env, JNI_VERSION_1_2);
    if (state == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
    } else if (state == JNI_EDETACHED) {
        if (vm_->AttachCurrentThread(&env, nullptr) >= 0 && env != nullptr) {
            env_ = static_cast<JNIEnv*>(env);
            attachedHere_ = true;
        }
    }
}

ScopedJniThread::~ScopedJniThread() {
    // Detaching a thread that was attached elsewhere would take the environment from code still
    // using it.
    if (attachedHere_) vm_->DetachCurrentThread();
}

}  // namespace vostrel
