#pragma once

// The frame of every exported native method: the handle checks, one call of
// the adapter operation, and the catch ladder that turns whatever escapes
// into an error report on standard error and a Java exception of the
// family's default class. No exception leaves an exported function.

#include "vostrel/JniExceptionHelper.h"

#include <jni.h>

#include <cstdint>
#include <exception>
#include <ios>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace vostrel {

// The constants that the exported functions of one proxy share.
struct JniFamily {
    const char* adapterClass;      // e.g. "FT12SerialPortJniAdapter", used in the handle-check texts
    const char* dispatcherLogger;  // e.g. "vostrel.FT12SerialPortDispatcher"
    const char* defaultException;  // class path of the family's failure exception
};

// The value a native method returns after raising a Java exception:
// -1 for numbers, false for booleans, null for references, nothing for void.
template <typename R, typename Enable = void>
struct FailureValue {
    static R get() noexcept { return static_cast<R>(-1); }
};
template <>
struct FailureValue<jboolean> {
    static jboolean get() noexcept { return JNI_FALSE; }
};
template <typename R>
struct FailureValue<R, std::enable_if_t<std::is_pointer<R>::value>> {
    static R get() noexcept { return nullptr; }
};
template <>
struct FailureValue<void> {
    static void get() noexcept {}
};

// Runs `body` inside the exported functions' catch ladder. `place` names the
// exported function in the error report, `signature` begins the Java message.
// `Failure` gives the value returned after a clause has run (FailureValue<R>
// unless the export names another).
template <typename R, typename Failure = FailureValue<R>, typename Body>
R runExportLadder(JNIEnv* env, const JniFamily& family, const char* signature, const char* place,
                  Body&& body) noexcept {
    // One clause per standard family, tested in this order; each writes the
    // report with the exception's run-time type name and raises its text.
    auto fail = [&](const std::exception& e) noexcept -> R {
        try {
            printStackTrace(place, std::string(typeid(e).name()) + ", message = " + e.what());
            ThrowJavaException(env, family.dispatcherLogger, signature, e.what(), family.defaultException);
        } catch (...) {
            // Memory ran out while the failure itself was being reported.
        }
        return Failure::get();
    };
    try {
        return body();
    } catch (const std::bad_alloc& e) {
        return fail(e);
    } catch (const std::ios_base::failure& e) {
        return fail(e);
    } catch (const std::out_of_range& e) {
        return fail(e);
    } catch (const std::exception& e) {
        return fail(e);
    } catch (...) {
        try {
            printStackTrace(place, "unexpected exception");
            ThrowJavaException(env, family.dispatcherLogger, signature, "unexpected exception",
                               family.defaultException);
        } catch (...) {
        }
        return Failure::get();
    }
}

// The adapter behind a handle, or null after raising the handle-check
// exception. The whole 64-bit handle is the adapter's address; a handle whose
// low 32 bits are 0 is refused as well, as on the 32-bit targets.
template <typename Adapter>
Adapter* adapterFromHandle(JNIEnv* env, jlong handle, const JniFamily& family, const char* signature) {
    if (handle == 0) {
        ThrowJavaException(env, family.dispatcherLogger, signature,
                           std::string("Übergebene Referenz auf den ") + family.adapterClass +
                               " ist ungültig (ref = 0).",
                           family.defaultException);
        return nullptr;
    }
    if ((static_cast<std::uint64_t>(handle) & 0xFFFFFFFFu) == 0) {
        ThrowJavaException(env, family.dispatcherLogger, signature,
                           std::string("Keine gültige ") + family.adapterClass + "-Instanz vorhanden.",
                           family.defaultException);
        return nullptr;
    }
    return reinterpret_cast<Adapter*>(static_cast<std::intptr_t>(handle));
}

// An exported function: handle checks, then `op(adapter)` inside the ladder.
template <typename Adapter, typename R, typename Op>
R callAdapter(JNIEnv* env, jlong handle, const JniFamily& family, const char* signature, const char* place,
              Op&& op) noexcept {
    return runExportLadder<R>(env, family, signature, place, [&]() -> R {
        Adapter* adapter = adapterFromHandle<Adapter>(env, handle, family, signature);
        if (adapter == nullptr) return FailureValue<R>::get();
        return op(*adapter);
    });
}

}  // namespace vostrel
