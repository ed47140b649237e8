/*
 * Converts values between C++ and Java and creates the Java objects that hold them. The byte
 * conversions keep no state, while the two object factories share lazily filled class and method
 * id caches. Each factory fills its cache under the mutex, copies what it needs into locals or the
 * caller's variables, and creates the object after unlocking. `Destroy` empties the caches, after
 * which the next factory call fills them again.
 */
#include "vostrel/JniHelperFunctions.h"

#include "vostrel/JniScoped.h"
#include "zadode/connector/KitLog.h"

#include <cstdio>
#include <string>

namespace {
const char* const kLogger = "tarvolen.JniHelperFunctions";

void report(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

// A global reference to a class found by name, or null.
jclass findGlobalClass(JNIEnv* env, const char* name) {
    // A local class reference ends with the native call and is tied to its thread, so only a
    // global one can be cached.
    vostrel::ScopedLocalRef<jclass> local(env, env->FindClass(name));
    if (!local) return nullptr;
    return static_cast<jclass>(env->NewGlobalRef(local.get()));
}
}  // namespace

JniHelperFunctions::JniHelperFunctions()
    : arrayListClass(nullptr),
      arrayListInitMethodId(nullptr),
      arrayListAddMethodId(nullptr),
      longClass(nullptr),
      longInitMethodId(nullptr) {}

// Deletes no reference: global references that `Destroy` has not released before this point stay
// held in the VM.
JniHelperFunctions::~JniHelperFunctions() {
    arrayListClass = nullptr;
    arrayListInitMethodId = nullptr;
    arrayListAddMethodId = nullptr;
    longClass = nullptr;
    longInitMethodId = nullptr;
}

void JniHelperFunctions::Destroy(JNIEnv* env) {
    // The lock covers the caches only. The factories go on using the class after unlocking, so no
    // factory call may be running on another thread meanwhile.
    std::lock_guard<std::mutex> lock(cacheMutex);
    // Method ids are not references and need no release, but they are valid only while their class
    // stays loaded, so they are dropped together with it.
    arrayListInitMethodId = nullptr;
    arrayListAddMethodId = nullptr;
    longInitMethodId = nullptr;
    if (arrayListClass != nullptr) {
        env->DeleteGlobalRef(arrayListClass);
        arrayListClass = nullptr;
    }
    if (longClass != nullptr) {
        env->DeleteGlobalRef(longClass);
        longClass = nullptr;
    }
}

jlong JniHelperFunctions::ConvertSerialNumberFromVector(std::vector<unsigned char> bytes) {
    if (bytes.size() != 6) {
        std::fprintf(stderr, "Der übergebene 'std::vector<unsigned char>' hat eine ungültige Länge %zu!\n",
                     bytes.size());
        return -1;
    }
    jlong value = 0;
    // Each step moves the earlier bytes up by 8 bits: 00 00 00 00 01 02 gives 1, then 1 * 256 + 2
    // = 258. Six bytes never reach the sign bit, so -1 cannot be mistaken for a converted value.
    for (unsigned char b : bytes) value = (value << 8) | b;
    return value;
}

std::vector<unsigned char> JniHelperFunctions::ConvertSerialNumberToVector(jlong value) {
    std::vector<unsigned char> bytes(6);
    // The shift runs from 40 for the first byte down to 0 for the last, so 258 gives 00 00 00 00
    // 01 02. A value of -1 gives six FF bytes.
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>((value >> (8 * (5 - i))) & 0xFF);
    return bytes;
}

std::vector<unsigned char> JniHelperFunctions::Convert16BitUnsignedShortToVector(unsigned short value) {
    // 0x1234 becomes 0x12, 0x34, whatever the byte order of the machine.
    return {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value & 0xFF)};
}

jbyteArray JniHelperFunctions::CreateByteArrayAndConvertFromVector(JNIEnv* env, std::vector<unsigned char> bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (array == nullptr) {
        report("Die Instanz der Klasse jbyteArray konnte nicht erzeugt werden!");
        return nullptr;
    }
    // An empty vector still yields a Java array, of length 0; its data pointer may be null, so the
    // copy is skipped.
    if (!bytes.empty()) {
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
    }
    return array;
}

std::vector<unsigned char> JniHelperFunctions::ConvertByteArrayToVector(JNIEnv* env, jbyteArray array) {
    std::vector<unsigned char> bytes;
    // The empty result also stands for an array of length 0, so a caller that must tell the cases
    // apart has to test the array itself.
    if (array == nullptr) return bytes;
    vostrel::ScopedByteArrayElements elements(env, array);
    if (!elements.ok()) {
        report("Beim Auslesen des jbyteArray über die Funktion 'GetByteArrayElements' ist ein Fehler aufgetreten!");
        return bytes;
    }
    // The bytes are copied here because the holder releases the elements on return.
    bytes.assign(elements.data(), elements.data() + elements.size());
    return bytes;
}

jobject JniHelperFunctions::CreateJavaLangLong(JNIEnv* env, jlong value) {
    jclass cls;
    jmethodID init;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        // Class and constructor id are tested separately, so after a failed id lookup the class
        // stays cached and a later call repeats only the missing step.
        if (longClass == nullptr) {
            longClass = findGlobalClass(env, "java/lang/Long");
            if (longClass == nullptr) {
                report("Die Klasse java/lang/Long konnte nicht gefunden werden!");
                return nullptr;
            }
        }
        if (longInitMethodId == nullptr) {
            longInitMethodId = env->GetMethodID(longClass, "<init>", "(J)V");
            if (longInitMethodId == nullptr) {
                report("Die Methode <init> (J)V konnte nicht gefunden werden!");
                return nullptr;
            }
        }
        // Local copies let the constructor run after the lock is released.
        cls = longClass;
        init = longInitMethodId;
    }
    jobject result = env->NewObject(cls, init, value);
    // A failed creation is described and cleared here, so the null result is the only sign the
    // caller gets.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        if (result != nullptr) env->DeleteLocalRef(result);
        return nullptr;
    }
    return result;
}

jobject JniHelperFunctions::CreateJavaUtilArrayList(JNIEnv* env, jclass& listClass, jmethodID& addMethod) {
    jmethodID init;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (arrayListClass == nullptr) {
            arrayListClass = findGlobalClass(env, "java/util/ArrayList");
            if (arrayListClass == nullptr) {
                report("Die Klasse java.util.ArrayList konnte nicht gefunden werden!");
                return nullptr;
            }
        }
        if (arrayListInitMethodId == nullptr) {
            arrayListInitMethodId = env->GetMethodID(arrayListClass, "<init>", "()V");
            if (arrayListInitMethodId == nullptr) {
                report("Die Methode java.util.ArrayList <init> ()V konnte nicht gefunden werden!");
                return nullptr;
            }
        }
        if (arrayListAddMethodId == nullptr) {
            arrayListAddMethodId = env->GetMethodID(arrayListClass, "add", "(Ljava/lang/Object;)Z");
            if (arrayListAddMethodId == nullptr) {
                report("Die Methode java.util.ArrayList add(Ljava/lang/Object;)Z konnte nicht gefunden werden!");
                return nullptr;
            }
        }
        // The caller receives the cached global reference itself, not a new one: it must not
        // delete it, and it may use it only until `Destroy`. When a lookup above fails, both
        // output variables keep their old values.
        listClass = arrayListClass;
        addMethod = arrayListAddMethodId;
        init = arrayListInitMethodId;
    }
    // Unlike in `CreateJavaLangLong`, an exception raised here stays pending for the caller.
    jobject list = env->NewObject(listClass, init);
    if (list == nullptr) report("Die Instanz java.util.ArrayList konnte nicht erzeugt werden!");
    return list;
}

void JniHelperFunctions::ThrowExceptionByName(JNIEnv* env, const char* className, const char* message) {
    vostrel::ScopedLocalRef<jclass> cls(env, env->FindClass(className));
    if (cls) {
        // The exception becomes visible once control returns to Java; native code after this call
        // still runs.
        env->ThrowNew(cls.get(), message);
        return;
    }
    // FindClass has already left its own error pending, so Java sees that one instead of the
    // requested class.
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   std::string("ThrowExceptionByName: Bei der JNI-Funktion FindClass (") + className +
                       ") ist eine Fehler aufgetreten.");
}
