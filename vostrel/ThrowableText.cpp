/*
 * Asks a Java throwable for its toString() text, giving an empty string when a lookup or the call
 * fails.
 */
#include "vostrel/ThrowableText.h"

#include "vostrel/JniScoped.h"

namespace vostrel {

std::string throwableText(JNIEnv* env, jthrowable throwable) {
    if (throwable == nullptr) return std::string();
    ScopedLocalRef<jclass> objectClass(env, env->FindClass("java/lang/Object"));
    if (!objectClass) {
        env->ExceptionClear();
        return std::string();
    }
    // Looked up on Object, yet CallObjectMethod dispatches virtually, so an override in the
    // throwable's class supplies the text.
    jmethodID toString = env->GetMethodID(objectClass.get(), "toString", "()Ljava/lang/String;");
    if (toString == nullptr) {
        env->ExceptionClear();
        return std::string();
    }
    ScopedLocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(throwable, toString)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::string();
    }
    // toString() may return null without raising anything.
    if (!text) return std::string();
    ScopedUtfChars chars(env, text.get());
    if (!chars.ok()) env->ExceptionClear();
    return chars.str();
}

}  // namespace vostrel
