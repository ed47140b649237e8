/*
 * Carries a call from a native thread into a Java proxy method and contains what goes wrong on the
 * way. `enter` has to come first, because it fills the environment, proxy and method id that the
 * call templates and `checkJavaException` use without testing them. Its failures are thrown as
 * Poco::NullPointerException and end in the catch clauses of `run`, which log them and clear any
 * pending Java exception. A per-thread depth counter lets `onNativeCallbackThread` answer without
 * a frame at hand.
 */
#include "vostrel/JavaCallback.h"

#include "vostrel/JniExceptionHelper.h"
#include "zadode/connector/KitLog.h"

#include <Poco/Thread.h>

#include <typeinfo>

namespace vostrel {

namespace {
// Depth of callback marks on this thread.
thread_local int nativeCallbackDepth = 0;
}  // namespace

// A counter rather than a flag, so that the end of an inner mark (2 back to 1) leaves the outer
// one in force.
NativeCallbackMark::NativeCallbackMark() noexcept { ++nativeCallbackDepth; }

NativeCallbackMark::~NativeCallbackMark() { --nativeCallbackDepth; }

bool JavaCallbackFrame::onNativeCallbackThread() noexcept {
    // Java threads are no POCO threads; the library's own POCO threads are.
    return nativeCallbackDepth > 0 || Poco::Thread::current() != nullptr;
}

JavaCallbackFrame::~JavaCallbackFrame() {
    // The mark belongs to the attachment, so it is lifted before the thread is detached, the
    // reverse of the order in `enter`.
    mark_.reset();
    thread_.reset();  // detaches the thread if this frame attached it
}

JNIEnv* JavaCallbackFrame::enter(JavaVM* vm, jobject proxy, std::atomic<jmethodID>& methodId) {
    if (vm == nullptr) throw Poco::NullPointerException("Keine gültige JavaVM-Instanz vorhanden.", 0);
    thread_.emplace(vm);
    env_ = thread_->env();
    if (env_ == nullptr) throw Poco::NullPointerException("Keine gültige JNIEnv-Instanz vorhanden.", 0);
    // A thread that was attached already gets no mark here. In a nested frame the mark of the
    // outer frame still counts.
    if (thread_->attachedHere()) mark_.emplace();
    if (proxy == nullptr) {
        throw Poco::NullPointerException(
            std::string("Keine gültige (Java) ") + texts_.proxyClass + "-Instanz vorhanden.", 0);
    }
    proxy_ = proxy;
    method_ = resolveMethod(methodId, texts_.methodName, texts_.methodSignature);
    return env_;
}

jmethodID JavaCallbackFrame::resolveMethod(std::atomic<jmethodID>& methodId, const char* name, const char* signature) {
    // The cache belongs to the class of the first proxy seen, so one `methodId` must serve proxies
    // of one class only. Two threads may both find it empty; each then looks the method up and
    // stores its result, which needs no lock.
    jmethodID method = methodId.load();
    if (method != nullptr) return method;
    ScopedLocalRef<jclass> cls(env_, env_->GetObjectClass(proxy_));
    if (!cls) {
        throw Poco::NullPointerException(
            std::string("Das Ermitteln der Java-Klassen-Referenz ") + texts_.proxyClass + " ist fehlgeschlagen.", 0);
    }
    method = env_->GetMethodID(cls.get(), name, signature);
    // A failed lookup stores nothing, so the next callback tries again. The Java error that
    // GetMethodID leaves pending is cleared by the catch clause in `run`.
    if (method == nullptr) {
        throw Poco::NullPointerException(std::string("Das Ermitteln der Methoden-ID (") + name +
                                             ") der Java-Klasse-" + texts_.proxyClass + " ist fehlgeschlagen.",
                                         0);
    }
    methodId.store(method);
    return method;
}

bool JavaCallbackFrame::checkJavaException(const char* function) {
    if (!env_->ExceptionCheck()) return false;
    ZADODE_KIT_LOG(texts_.loggerName, Poco::Message::PRIO_ERROR,
                   std::string(texts_.signatureText) + ": Eine JNI-Exception wurde beim Aufruf der Funktion " + function +
                       " geworfen.");
    env_->ExceptionDescribe();
    // Until the exception is cleared, JNI permits hardly any further call on this thread.
    env_->ExceptionClear();
    return true;
}

void JavaCallbackFrame::logFailure(const std::string& displayText) noexcept {
    ZADODE_KIT_LOG(texts_.loggerName, Poco::Message::PRIO_ERROR, std::string(texts_.signatureText) + ": " + displayText);
}

void JavaCallbackFrame::reportFailure(const std::exception& e) noexcept {
    // Building the text can itself run out of memory, and an exception leaving this noexcept
    // method would end the process.
    try {
        printStackTrace(texts_.placeName, std::string(typeid(e).name()) + ", message = " + e.what());
    } catch (...) {
    }
}

void JavaCallbackFrame::clearPendingJavaException() noexcept {
    // The environment is still null when `enter` failed on the VM or on the attachment.
    if (env_ != nullptr && env_->ExceptionCheck()) env_->ExceptionClear();
}

void JavaCallbackFrame::reportUnexpected() noexcept {
    try {
        printStackTrace(texts_.placeName, "unexpected exception");
    } catch (...) {
    }
}

}  // namespace vostrel
