#pragma once

// The frame of every call from a native thread into a Java proxy: get a JNI
// environment on the running thread (attaching it when needed), find and
// cache the Java method, call it, log and clear a Java exception it throws,
// and detach the thread again if this call attached it. No exception leaves
// a callback.

#include "vostrel/JniScoped.h"

#include <Poco/Exception.h>

#include <jni.h>

#include <atomic>
#include <optional>
#include <string>

namespace vostrel {

// The fixed texts of one callback.
struct CallbackTexts {
    const char* loggerName;       // adapter class logger, e.g. "vostrel.FT12SerialPortJniAdapter"
    const char* proxyClass;       // simple name of the Java proxy class, e.g. "SerialPortProxy"
    const char* methodName;       // Java method, e.g. "onRxPacket"
    const char* methodSignature;  // JNI signature, e.g. "([BJ)V"
    const char* signatureText;    // begins the log lines
    const char* placeName;        // names the callback in error reports
    // A POCO exception other than the null-pointer failures is logged with
    // its display text too, instead of an error report on standard error.
    bool logPocoExceptions = false;
};

// Marks the running thread as inside a callback of the library for its
// lifetime (nested marks add up), so that `onNativeCallbackThread` refuses
// tear-downs and switches that would wait for the kit's threads.
class NativeCallbackMark {
public:
    NativeCallbackMark() noexcept;
    ~NativeCallbackMark();
    NativeCallbackMark(const NativeCallbackMark&) = delete;
    NativeCallbackMark& operator=(const NativeCallbackMark&) = delete;
};

class JavaCallbackFrame {
public:
    explicit JavaCallbackFrame(const CallbackTexts& texts) noexcept : texts_(texts) {}

    // Runs `body(*this)` inside the callback's catch; the thread attached by
    // `enter` is detached when the frame goes, on every path.
    template <typename Body>
    void run(Body&& body) noexcept {
        try {
            body(*this);
        } catch (const Poco::NullPointerException& e) {
            logFailure(e.displayText());
            clearPendingJavaException();
        } catch (const Poco::Exception& e) {
            if (texts_.logPocoExceptions)
                logFailure(e.displayText());
            else
                reportFailure(e);
            clearPendingJavaException();
        } catch (const std::exception& e) {
            reportFailure(e);
            clearPendingJavaException();
        } catch (...) {
            reportUnexpected();
            clearPendingJavaException();
        }
    }

    // Frame steps 1 to 4: VM, environment, proxy reference, method id. Each
    // missing piece raises Poco::NullPointerException with its text.
    JNIEnv* enter(JavaVM* vm, jobject proxy, std::atomic<jmethodID>& methodId);

    // After `enter`: the id of another method of the proxy's class, looked up
    // once and kept in `methodId`, for callbacks that call more than one.
    // Raises the same failures as step 4, with that method's name.
    jmethodID resolveMethod(std::atomic<jmethodID>& methodId, const char* name, const char* signature);

    // Frame steps 6 and 7: the call, then a Java exception it left is logged,
    // described and cleared.
    template <typename... Args>
    void callVoid(Args... args) {
        env_->CallVoidMethod(proxy_, method_, args...);
        checkJavaException("CallVoidMethod");
    }

    // The same for a method found with `resolveMethod`.
    template <typename... Args>
    void callVoidMethod(jmethodID method, Args... args) {
        env_->CallVoidMethod(proxy_, method, args...);
        checkJavaException("CallVoidMethod");
    }

    // Logs, describes and clears a pending Java exception left by `function`.
    // Returns whether there was one.
    bool checkJavaException(const char* function);

    JNIEnv* env() const noexcept { return env_; }
    const CallbackTexts& texts() const noexcept { return texts_; }

    // Whether the calling thread runs a callback of the library, or is one of
    // the kit's POCO threads, rather than a plain Java thread: a thread inside
    // a frame that attached it, or any thread (Java threads included) while it
    // delivers an object-server event under the server's store lock. Such a
    // thread must not wait for the kit's signal thread or a monitor thread to
    // end: it may be one of them, or hold what they wait for. The kit's signal
    // thread is no POCO thread; outside a marked delivery the port itself
    // tells it (`isSignalThread`).
    static bool onNativeCallbackThread() noexcept;

    JavaCallbackFrame(const JavaCallbackFrame&) = delete;
    JavaCallbackFrame& operator=(const JavaCallbackFrame&) = delete;
    ~JavaCallbackFrame();

private:
    void logFailure(const std::string& displayText) noexcept;
    void reportFailure(const std::exception& e) noexcept;
    void reportUnexpected() noexcept;
    // A failed lookup may leave a Java error pending: the thread never returns to Java with it.
    void clearPendingJavaException() noexcept;

    const CallbackTexts& texts_;
    // Declared before env_: the attachment outlives every use of the environment.
    std::optional<ScopedJniThread> thread_;
    // Set while this frame has the thread attached.
    std::optional<NativeCallbackMark> mark_;
    JNIEnv* env_ = nullptr;
    jobject proxy_ = nullptr;
    jmethodID method_ = nullptr;
};

}  // namespace vostrel
