#pragma once

// The exported natives of a proxy that is created on a SerialPortProxy's
// port: createInstance, destroyInstance and the service methods, each on the
// export ladder and handle checks of vostrel/NativeFrame.h, with the calls
// admitted through the adapter's call gate.
//
// How a proxy uses it (one dispatcher source per proxy):
//
//   const vostrel::ProxyFamily kFamily = {
//       {"BroadcastServicesJniAdapter",                  // adapter class, in the handle texts
//        "vostrel.BroadcastServiceDispatcher",           // dispatcher logger
//        "com/.../BroadcastServiceFailedException"},     // failure class
//       "refBroadcastServicesJniAdapter"};               // handle field, type "J"
//
//   JNIEXPORT void JNICALL EXPORT(createInstance)(JNIEnv* env, jobject proxy, jlong serialPort) {
//       vostrel::createProxyInstance<Adapter>(env, proxy, serialPort, kFamily, SIGNATURE, PLACE,
//           [](std::shared_ptr<zadode::access::FT12_SerialPort> port) { return new Adapter(port); });
//   }
//   JNIEXPORT void JNICALL EXPORT(destroyInstance)(JNIEnv* env, jobject proxy, jlong handle) {
//       vostrel::destroyProxyInstance<Adapter>(env, proxy, handle, kFamily, SIGNATURE, PLACE);
//   }
//   JNIEXPORT jlong JNICALL EXPORT(read)(JNIEnv* env, jobject proxy, jlong handle, jlong sn) {
//       return vostrel::callProxy<Adapter, jlong>(env, handle, kFamily, SIGNATURE, PLACE,
//           [&](Adapter& a) { return a.read(env, proxy, sn); });
//   }
//
// SIGNATURE is the export's signature text ("jlong Java_..._read(JNIEnv*, _jobject*, jlong, jlong)"),
// PLACE its export name; both literal, as Java and the error reports rely on them.
//
// What the frame needs of the adapter:
//   bool createHelperInstances(JNIEnv*, jobject proxy);      false: the adapter is deleted again
//                                                            (or a makeHelpers step of its own)
//   void destroyHelperInstances(JNIEnv*);                    may run more than once
//   std::shared_ptr<zadode::utility::CallGate> callGate() const;
//   bool mayTearDownOnCurrentThread() const;                 false on the library's own threads
//   a virtual destructor (or the adapter's own class is deleted).
// An adapter whose callbacks run on library threads passes a `bringToRest`
// step to destroyProxyInstance: it runs after the running calls have left and
// before the helpers go, so no callback reaches Java after destroyInstance.
// An adapter whose calls wait (a collecting call's wait time) passes a
// `cancelCalls` step as well: it runs right after the gate is closed and ends
// those waits, so the tear-down waits at most for the exchange under way.
//
// What the frame does:
//   createInstance  takes the port of the serial-port adapter behind the handle,
//                   builds the adapter, its helpers, and writes its address into
//                   the handle field. A failed check raises
//                   java/lang/InstantiationException ("Null pointer: <text>"), a
//                   missing handle field the same class with the field error's
//                   toString(); what was made is freed and the field is untouched.
//   destroyInstance handle checks; refused on a library thread; sets the field to
//                   0, closes the gate, cancels the calls' waits (where the
//                   adapter has a step for it), waits for the calls running on
//                   other threads, brings the adapter to rest, destroys its
//                   helpers and deletes it.
//   service method  handle checks, then the operation inside a pass of the gate
//                   (a closed gate counts as no adapter); its result unchanged.
// Everything that escapes reaches Java through the ladder as the failure class.

#include "vostrel/JniExceptionHelper.h"
#include "vostrel/JniScoped.h"
#include "vostrel/NativeFrame.h"
#include "vostrel/ProxyCreation.h"
#include "zadode/utility/CallGate.h"

#include <Poco/Exception.h>

#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace zadode {
namespace access {
class FT12_SerialPort;
}
}  // namespace zadode

namespace vostrel {

// The constants of one proxy.
struct ProxyFamily {
    JniFamily family;
    const char* handleField;  // the proxy's long field holding the adapter's address
};

namespace detail {

inline std::string missingAdapterText(const JniFamily& family) {
    return std::string("Keine gültige ") + family.adapterClass + "-Instanz vorhanden.";
}

// destroyInstance on one of the library's own threads.
inline std::string callbackThreadText(const JniFamily& family) {
    return std::string("Der ") + family.adapterClass + " kann nicht aus einem Callback-Thread heraus zerstört werden.";
}

// The handle field of the proxy object's class, or null with the lookup's Java
// error pending.
inline jfieldID handleFieldOf(JNIEnv* env, jobject proxy, const char* name) {
    ScopedLocalRef<jclass> cls(env, env->GetObjectClass(proxy));
    return cls ? env->GetFieldID(cls.get(), name, "J") : nullptr;
}

// An adapter built by createInstance: deleted, with its helpers, unless
// published to Java.
template <typename Adapter>
class BuiltAdapter {
public:
    explicit BuiltAdapter(JNIEnv* env) noexcept : env_(env) {}
    ~BuiltAdapter() { discard(); }
    void take(Adapter* adapter, bool helpersMade) noexcept {
        adapter_ = adapter;
        helpers_ = helpersMade;
    }
    void discard() {
        if (adapter_ == nullptr) return;
        if (helpers_) adapter_->destroyHelperInstances(env_);
        delete adapter_;
        adapter_ = nullptr;
    }
    Adapter* publish() noexcept {
        Adapter* a = adapter_;
        adapter_ = nullptr;
        return a;
    }
    Adapter* get() const noexcept { return adapter_; }

    BuiltAdapter(const BuiltAdapter&) = delete;
    BuiltAdapter& operator=(const BuiltAdapter&) = delete;

private:
    JNIEnv* env_;
    Adapter* adapter_ = nullptr;
    bool helpers_ = false;
};

}  // namespace detail

// createInstance(env, proxy, serialPortHandle). `construct(port)` returns the
// new adapter (an exception it throws frees nothing of the caller's);
// `makeHelpers(adapter)` makes its helpers, false when they cannot be had (for
// a proxy whose createInstance passes more than the proxy to them).
template <typename Adapter, typename Construct, typename MakeHelpers>
void createProxyInstance(JNIEnv* env, jobject proxy, jlong serialPortHandle, const ProxyFamily& proxyFamily,
                         const char* signature, const char* place, Construct&& construct,
                         MakeHelpers&& makeHelpers) noexcept {
    const JniFamily& family = proxyFamily.family;
    runExportLadder<void>(env, family, signature, place, [&] {
        detail::BuiltAdapter<Adapter> built(env);
        try {
            std::shared_ptr<zadode::access::FT12_SerialPort> port = sharedSerialPort(serialPortHandle);
            Adapter* adapter = construct(port);
            if (adapter == nullptr) throw Poco::NullPointerException(detail::missingAdapterText(family));
            built.take(adapter, false);
            if (!makeHelpers(*adapter)) throw Poco::NullPointerException(detail::missingAdapterText(family));
            built.take(adapter, true);
        } catch (const Poco::NullPointerException& e) {
            built.discard();
            ThrowJavaException(env, family.dispatcherLogger, signature, e.displayText(),
                               "java/lang/InstantiationException");
            return;
        }
        jfieldID field = detail::handleFieldOf(env, proxy, proxyFamily.handleField);
        if (field == nullptr || env->ExceptionCheck()) {
            ScopedLocalRef<jthrowable> pending(env, takePendingException(env));
            built.discard();
            raiseInstantiationException(env, family.dispatcherLogger, signature, pending.get());
            return;
        }
        storeAdapterHandle(env, proxy, field, static_cast<jlong>(reinterpret_cast<std::intptr_t>(built.get())),
                           family, signature);
        built.publish();
    });
}

template <typename Adapter, typename Construct>
void createProxyInstance(JNIEnv* env, jobject proxy, jlong serialPortHandle, const ProxyFamily& proxyFamily,
                         const char* signature, const char* place, Construct&& construct) noexcept {
    createProxyInstance<Adapter>(env, proxy, serialPortHandle, proxyFamily, signature, place,
                                 std::forward<Construct>(construct),
                                 [env, proxy](Adapter& adapter) { return adapter.createHelperInstances(env, proxy); });
}

// destroyInstance(env, proxy, handle). `cancelCalls(adapter)` runs once the
// gate admits no new call, before the wait for the running ones;
// `bringToRest(adapter)` runs once no other thread is inside a call of the
// adapter, before its helpers go.
template <typename Adapter, typename CancelCalls, typename BringToRest>
void destroyProxyInstance(JNIEnv* env, jobject proxy, jlong handle, const ProxyFamily& proxyFamily,
                          const char* signature, const char* place, CancelCalls&& cancelCalls,
                          BringToRest&& bringToRest) noexcept {
    const JniFamily& family = proxyFamily.family;
    runExportLadder<void>(env, family, signature, place, [&] {
        Adapter* adapter = adapterFromHandle<Adapter>(env, handle, family, signature);
        if (adapter == nullptr) return;
        if (!adapter->mayTearDownOnCurrentThread()) {
            // Waiting for the calls to leave would wait for this very thread.
            ThrowJavaException(env, family.dispatcherLogger, signature, detail::callbackThreadText(family),
                               family.defaultException);
            return;
        }
        jfieldID field = detail::handleFieldOf(env, proxy, proxyFamily.handleField);
        if (field != nullptr) env->SetLongField(proxy, field, 0);
        const std::shared_ptr<zadode::utility::CallGate> gate = adapter->callGate();
        gate->close();
        cancelCalls(*adapter);
        gate->waitForOtherThreads();
        bringToRest(*adapter);
        adapter->destroyHelperInstances(env);
        delete adapter;
    });
}

template <typename Adapter, typename BringToRest>
void destroyProxyInstance(JNIEnv* env, jobject proxy, jlong handle, const ProxyFamily& proxyFamily,
                          const char* signature, const char* place, BringToRest&& bringToRest) noexcept {
    destroyProxyInstance<Adapter>(env, proxy, handle, proxyFamily, signature, place, [](Adapter&) {},
                                  std::forward<BringToRest>(bringToRest));
}

template <typename Adapter>
void destroyProxyInstance(JNIEnv* env, jobject proxy, jlong handle, const ProxyFamily& proxyFamily,
                          const char* signature, const char* place) noexcept {
    destroyProxyInstance<Adapter>(env, proxy, handle, proxyFamily, signature, place, [](Adapter&) {});
}

// A service method: handle checks, then `op(adapter)` inside a pass of the
// adapter's gate; a closed gate (the adapter is being torn down) counts as no
// adapter. `Failure` gives the value after a raised exception (FailureValue<R>
// unless the export names another).
template <typename Adapter, typename R, typename Failure = FailureValue<R>, typename Op>
R callProxy(JNIEnv* env, jlong handle, const ProxyFamily& proxyFamily, const char* signature, const char* place,
            Op&& op) noexcept {
    const JniFamily& family = proxyFamily.family;
    return runExportLadder<R, Failure>(env, family, signature, place, [&]() -> R {
        Adapter* adapter = adapterFromHandle<Adapter>(env, handle, family, signature);
        if (adapter == nullptr) return Failure::get();
        const std::shared_ptr<zadode::utility::CallGate> gate = adapter->callGate();
        zadode::utility::CallGate::Pass pass(*gate);
        if (!pass) {
            ThrowJavaException(env, family.dispatcherLogger, signature, detail::missingAdapterText(family),
                               family.defaultException);
            return Failure::get();
        }
        return op(*adapter);
    });
}

}  // namespace vostrel
