#pragma once

// Scoped holders for JNI resources, so that no early return or exception
// leaks a local reference, string characters, array elements, a global
// reference or a thread attachment.

#include <jni.h>

#include <string>
#include <utility>

namespace vostrel {

// A local reference, deleted when the holder goes.
template <typename T = jobject>
class ScopedLocalRef {
public:
    ScopedLocalRef(JNIEnv* env, T ref) noexcept : env_(env), ref_(ref) {}
    ~ScopedLocalRef() { reset(); }

    T get() const noexcept { return ref_; }
    explicit operator bool() const noexcept { return ref_ != nullptr; }
    T release() noexcept { return std::exchange(ref_, nullptr); }
    void reset(T ref = nullptr) noexcept {
        if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
        ref_ = ref;
    }

    ScopedLocalRef(const ScopedLocalRef&) = delete;
    ScopedLocalRef& operator=(const ScopedLocalRef&) = delete;

private:
    JNIEnv* env_;
    T ref_;
};

// The modified UTF-8 characters of a Java string. A null string gives no
// characters (`c_str()` is null); check `ok()` before use.
class ScopedUtfChars {
public:
    ScopedUtfChars(JNIEnv* env, jstring str) noexcept
        : env_(env), str_(str), chars_(str != nullptr ? env->GetStringUTFChars(str, nullptr) : nullptr) {}
    ~ScopedUtfChars() {
        if (chars_ != nullptr) env_->ReleaseStringUTFChars(str_, chars_);
    }

    bool ok() const noexcept { return chars_ != nullptr; }
    const char* c_str() const noexcept { return chars_; }
    std::string str() const { return chars_ != nullptr ? std::string(chars_) : std::string(); }

    ScopedUtfChars(const ScopedUtfChars&) = delete;
    ScopedUtfChars& operator=(const ScopedUtfChars&) = delete;

private:
    JNIEnv* env_;
    jstring str_;
    const char* chars_;
};

// The elements of a Java byte array, for reading: released with JNI_ABORT,
// so nothing is copied back over the Java array (a copy-back would undo what
// another Java thread wrote into it meanwhile).
class ScopedByteArrayElements {
public:
    ScopedByteArrayElements(JNIEnv* env, jbyteArray array) noexcept
        : env_(env),
          array_(array),
          elements_(array != nullptr ? env->GetByteArrayElements(array, nullptr) : nullptr),
          length_(elements_ != nullptr ? env->GetArrayLength(array) : 0) {}
    ~ScopedByteArrayElements() {
        if (elements_ != nullptr) env_->ReleaseByteArrayElements(array_, elements_, JNI_ABORT);
    }

    bool ok() const noexcept { return elements_ != nullptr; }
    const unsigned char* data() const noexcept { return reinterpret_cast<const unsigned char*>(elements_); }
    jsize size() const noexcept { return length_; }

    ScopedByteArrayElements(const ScopedByteArrayElements&) = delete;
    ScopedByteArrayElements& operator=(const ScopedByteArrayElements&) = delete;

private:
    JNIEnv* env_;
    jbyteArray array_;
    jbyte* elements_;
    jsize length_;
};

// A global reference owned by an adapter. It is released explicitly with the
// environment of the releasing thread; the destructor releases a reference
// still held through the Java VM when the current thread is attached.
template <typename T = jobject>
class GlobalRef {
public:
    GlobalRef() noexcept = default;
    ~GlobalRef() {
        if (ref_ != nullptr && vm_ != nullptr) {
            JNIEnv* env = nullptr;
            if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) == JNI_OK && env != nullptr) {
                env->DeleteGlobalRef(ref_);
            }
        }
    }

    // Takes a new global reference to `local`; false when the VM gives none.
    bool assign(JNIEnv* env, T local) noexcept {
        reset(env);
        if (local == nullptr) return false;
        ref_ = static_cast<T>(env->NewGlobalRef(local));
        if (ref_ != nullptr) env->GetJavaVM(&vm_);
        return ref_ != nullptr;
    }
    void reset(JNIEnv* env) noexcept {
        if (ref_ != nullptr) env->DeleteGlobalRef(ref_);
        ref_ = nullptr;
    }

    T get() const noexcept { return ref_; }
    explicit operator bool() const noexcept { return ref_ != nullptr; }

    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;

private:
    T ref_ = nullptr;
    JavaVM* vm_ = nullptr;
};

// The JNI environment of the running thread. A thread that is not attached
// is attached for the holder's life and detached when it goes; a thread that
// was attached already stays attached.
class ScopedJniThread {
public:
    explicit ScopedJniThread(JavaVM* vm) noexcept;
    ~ScopedJniThread();

    JNIEnv* env() const noexcept { return env_; }
    bool attachedHere() const noexcept { return attachedHere_; }

    ScopedJniThread(const ScopedJniThread&) = delete;
    ScopedJniThread& operator=(const ScopedJniThread&) = delete;

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attachedHere_ = false;
};

// A local reference frame for loops that create many Java objects.
class ScopedLocalFrame {
public:
    ScopedLocalFrame(JNIEnv* env, jint capacity) noexcept : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
    ~ScopedLocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    bool ok() const noexcept { return pushed_; }

    ScopedLocalFrame(const ScopedLocalFrame&) = delete;
    ScopedLocalFrame& operator=(const ScopedLocalFrame&) = delete;

private:
    JNIEnv* env_;
    bool pushed_;
};

}  // namespace vostrel
