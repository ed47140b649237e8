#pragma once

// A Java VM inside the test process, for the parts of the JNI core that have
// no Java road of their own. The VM is loaded with dlopen (one per process;
// every test runs in a process of its own) and started with -Xcheck:jni.
// Under AddressSanitizer the VM's own signal use clashes with the sanitizer,
// so these tests skip there.

#include <jni.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace bridge_test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class JvmTest : public testing::Test {
public:
    static JavaVM* runningVm() { return vm; }

protected:
    static JavaVM* vm;
    JNIEnv* env = nullptr;

    void SetUp() override {
        if (kSanitized) GTEST_SKIP() << "the Java VM does not run under the sanitizers";
        if (vm == nullptr) vm = startVm();
        ASSERT_NE(vm, nullptr);
        ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2), JNI_OK);
    }

    void TearDown() override {
        if (env != nullptr && env->ExceptionCheck()) env->ExceptionClear();
    }

    // The pending Java exception's class name and message, cleared; empty when none.
    std::string takeException() {
        jthrowable t = env->ExceptionOccurred();
        if (t == nullptr) return std::string();
        env->ExceptionClear();
        jclass cls = env->GetObjectClass(t);
        jclass classClass = env->FindClass("java/lang/Class");
        jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
        jstring name = static_cast<jstring>(env->CallObjectMethod(cls, getName));
        env->ExceptionCheck();
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID getMessage = env->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;");
        jstring message = static_cast<jstring>(env->CallObjectMethod(t, getMessage));
        env->ExceptionCheck();
        std::string out = chars(name) + ": " + (message != nullptr ? chars(message) : std::string("null"));
        env->DeleteLocalRef(t);
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(classClass);
        env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(name);
        if (message != nullptr) env->DeleteLocalRef(message);
        return out;
    }

    std::string chars(jstring s) {
        const char* c = env->GetStringUTFChars(s, nullptr);
        std::string out(c);
        env->ReleaseStringUTFChars(s, c);
        return out;
    }

private:
    static JavaVM* startVm() {
        const char* home = std::getenv("JAVA_HOME");
        std::string lib = std::string(home != nullptr ? home : "/usr/lib/jvm/java-17-openjdk-amd64") +
                          "/lib/server/libjvm.so";
        void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr) return nullptr;
        using Create = jint (*)(JavaVM**, void**, void*);
        auto create = reinterpret_cast<Create>(dlsym(handle, "JNI_CreateJavaVM"));
        if (create == nullptr) return nullptr;
        // The proxies' classes (their exceptions and result classes) are on the class path.
        static std::string classPath = std::string("-Djava.class.path=") + VOSTREL_JAVA_CLASSES;
        JavaVMOption options[3];
        options[0].optionString = const_cast<char*>("-Xcheck:jni");
        options[1].optionString = const_cast<char*>("-Xrs");  // leave the process's signals alone
        options[2].optionString = const_cast<char*>(classPath.c_str());
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (create(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
        return created;
    }
};

inline JavaVM* JvmTest::vm = nullptr;

}  // namespace bridge_test
