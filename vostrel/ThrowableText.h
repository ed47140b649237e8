#pragma once

#include <jni.h>

#include <string>

namespace vostrel {

// The toString() text of a Java throwable, or empty when it cannot be had.
// Clears what the call itself may raise; the caller has cleared the
// throwable's own pending state before.
std::string throwableText(JNIEnv* env, jthrowable throwable);

}  // namespace vostrel
