#pragma once

// The catch of an adapter operation: a POCO exception raised by the
// operation's work goes to the adapter's ThrowJavaException with the
// operation's signature text, the exception's display text and code, and the
// Java class; the operation then returns its failure value. Exceptions of
// other kinds go on to the exported function's ladder (vostrel/NativeFrame.h).

#include "vostrel/NativeFrame.h"

#include <Poco/Exception.h>

#include <jni.h>

#include <initializer_list>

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

// One row of an operation's catch list: a kit exception type and the Java
// class it becomes.
struct MappedException {
    bool (*matches)(const Poco::Exception&);
    const char* javaClass;
};

template <typename E>
bool isException(const Poco::Exception& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

// As above, with a catch list between the first and the last clause: a POCO
// exception other than the null-pointer one takes the class of the first row
// it matches, else `javaClass`.
template <typename R, typename Adapter, typename Work>
R runAdapterOperation(Adapter& adapter, JNIEnv* env, const char* signature, const char* javaClass,
                      std::initializer_list<MappedException> mapped, Work&& work) {
    try {
        return work();
    } catch (const Poco::NullPointerException& e) {
        adapter.ThrowJavaException(env, signature, e.displayText(), e.code(), javaClass);
    } catch (const Poco::Exception& e) {
        const char* cls = javaClass;
        for (const MappedException& row : mapped) {
            if (row.matches(e)) {
                cls = row.javaClass;
                break;
            }
        }
        adapter.ThrowJavaException(env, signature, e.displayText(), e.code(), cls);
    }
    return FailureValue<R>::get();
}

}  // namespace vostrel
