#pragma once

// Error reports on standard error and Java exceptions raised from exported
// functions. Both functions have internal linkage: every source that
// includes this header has its own copy.

#include "zadode/connector/KitLog.h"

#include <jni.h>

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Writes one error report with a backtrace of the calling thread (at most
// 100 frames) to standard error. Never throws and never stops the process.
[[maybe_unused]] static void printStackTrace(std::string place, std::string text) {
    static const char kRule[] = "---------------------------------------------------\n";  // 51 hyphens
    std::fputs(kRule, stderr);
    std::string head;
    try {
        head = "Exception catched at " + place + "\nException: " + text + "\nstack trace:\n";
    } catch (...) {
        head = "Exception catched at (no memory)\nException: (no memory)\nstack trace:\n";
    }
    std::fputs(head.c_str(), stderr);

    void* addresses[100];
    const int count = backtrace(addresses, 100);
    std::fprintf(stderr, "backtrace() returned %d addresses\n", count);
    char** symbols = backtrace_symbols(addresses, count);
    if (symbols == nullptr) {
        std::perror("backtrace_symbols");
    } else {
        for (int i = 0; i < count; ++i) {
            std::fprintf(stderr, "%s\n", symbols[i]);
        }
    }
    std::fputs(kRule, stderr);
    std::free(symbols);
}

// Raises a Java exception of the named class with the text
// prettyFunction + ": " + message. Without an environment, when the class
// cannot be found, or when a Java exception is pending already (JNI allows
// no further call then, and the pending one is what Java will see), the
// text is logged at error priority on the named logger instead.
[[maybe_unused]] static void ThrowJavaException(JNIEnv* env, std::string loggerName, std::string prettyFunction,
                                                std::string message, const char* javaClassName) {
    const std::string text = prettyFunction + ": " + message;
    if (env != nullptr && !env->ExceptionCheck() && javaClassName != nullptr) {
        jclass cls = env->FindClass(javaClassName);
        if (cls != nullptr) {
            env->ThrowNew(cls, text.c_str());
            env->DeleteLocalRef(cls);
            return;
        }
    }
    ZADODE_KIT_LOG(loggerName, Poco::Message::PRIO_ERROR, text);
}
