#pragma once

// Conversions between native and Java values for one adapter: byte vectors
// and Java byte arrays, 6-byte serial numbers and RF domain addresses and
// Java longs, 16-bit values, new java.util.ArrayList and java.lang.Long
// objects; and raising a Java exception by class name. The Java classes it
// needs are cached as global references until `Destroy`, which the owner
// calls before it deletes the instance (the destructor has no environment).
// The caches fill on first use, under a lock of their own, so that threads
// sharing one helper neither race on them nor leak a second global reference.

#include <jni.h>

#include <mutex>
#include <vector>

class JniHelperFunctions {
public:
    JniHelperFunctions();
    virtual ~JniHelperFunctions();

    // Releases the cached references; the caches fill again on later use.
    void Destroy(JNIEnv* env);

    // 6 bytes, most significant first, to bits 47..0; another length gives -1
    // (with a line on standard error).
    jlong ConvertSerialNumberFromVector(std::vector<unsigned char> bytes);
    // Bits 47..0 to 6 bytes, most significant first; bits 63..48 are dropped.
    std::vector<unsigned char> ConvertSerialNumberToVector(jlong value);
    // High byte first.
    std::vector<unsigned char> Convert16BitUnsignedShortToVector(unsigned short value);

    // A new Java byte array holding the bytes (local reference), or null.
    jbyteArray CreateByteArrayAndConvertFromVector(JNIEnv* env, std::vector<unsigned char> bytes);
    // A copy of the array's elements; empty when the array is null or its
    // elements cannot be had.
    std::vector<unsigned char> ConvertByteArrayToVector(JNIEnv* env, jbyteArray array);

    // A new java.lang.Long (local reference), or null.
    jobject CreateJavaLangLong(JNIEnv* env, jlong value);
    // A new empty java.util.ArrayList (local reference), or null; hands out
    // the list class and its add method for the caller's additions.
    jobject CreateJavaUtilArrayList(JNIEnv* env, jclass& listClass, jmethodID& addMethod);

    // Raises a Java exception of the class; logs when it cannot be found.
    void ThrowExceptionByName(JNIEnv* env, const char* className, const char* message);

    JniHelperFunctions(const JniHelperFunctions&) = delete;
    JniHelperFunctions& operator=(const JniHelperFunctions&) = delete;

private:
    // Guards the caches: Java threads and the signal thread share one helper.
    // Held only while a cache is read or filled, never across a Java call.
    std::mutex cacheMutex;
    jclass arrayListClass;
    jmethodID arrayListInitMethodId;
    jmethodID arrayListAddMethodId;
    jclass longClass;
    jmethodID longInitMethodId;
};
