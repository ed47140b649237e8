#pragma once

#include <jni.h>

#include <string>

// Base of every native adapter behind a Java proxy. Adapters derive from it
// privately; the address of an adapter is the proxy's handle.
class BaseJniAdapter {
public:
    BaseJniAdapter() = default;
    virtual ~BaseJniAdapter();

    // Raises a Java exception of the named class from an adapter operation;
    // each adapter builds the message with its own signature text and code.
    virtual void ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message, int errorCode,
                                    const char* javaClassName) = 0;

    // a + ": " + b: the text of every adapter log line.
    std::string createLogMessageString(std::string a, std::string b);

    // a + ": " + b + " ErrorCode (0x" + code in lower-case hexadecimal + ")\n";
    // a negative code is written as its 32-bit two's complement.
    std::string createExceptionMessageStringWithErrorCode(std::string a, std::string b, int code);

    BaseJniAdapter(const BaseJniAdapter&) = delete;
    BaseJniAdapter& operator=(const BaseJniAdapter&) = delete;
};
