#pragma once

// The catch of an adapter operation: a POCO exception raised by the
// operation's work goes to the adapter's ThrowJavaException with the
// operation's signature text, the exception's display text and code, and the
// Java class; the operation then returns its failure value. Exceptions of
// other kinds go on to the exported function's ladder (vostrel/NativeFrame.h).

#include "vostrel/NativeFrame.h"

#include <Poco/Exception.h>

#include <jni.h>

namespace vostrel {

template <typename R, typename Adapter, typename Work>
R runAdapterOperation(Adapter& adapter, JNIEnv* env, const char* signature, const char* javaClass, Work&& work) {
    try {
        return work();
    } catch (const Poco::NullPointerException& e) {
        adapter.ThrowJavaException(env, signature, e.displayText(), e.code(), javaClass);
    } catch (const Poco::Exception& e) {
        adapter.ThrowJavaException(env, signature, e.displayText(), e.code(), javaClass);
    }
    return FailureValue<R>::get();
}

}  // namespace vostrel
