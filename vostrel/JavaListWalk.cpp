/*
 * Walks a Java list by index, looking up the two methods on the list's own class at each walk. Any
 * failed step goes through one helper that clears the Java exception and supplies the false
 * result.
 */
#include "vostrel/JavaListWalk.h"

#include "vostrel/JniScoped.h"

namespace vostrel {

namespace {
// The result is false in either case, so that callers can clean up and give up in one return
// statement.
bool failed(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    return false;
}
}  // namespace

bool forEachJavaListElement(JNIEnv* env, jobject list, const std::function<void(jint, jobject)>& each) {
    ScopedLocalRef<jclass> listClass(env, env->GetObjectClass(list));
    if (!listClass) return failed(env);
    const jmethodID size = env->GetMethodID(listClass.get(), "size", "()I");
    if (size == nullptr) return failed(env);
    // The size is read once. Elements appended during the walk are not visited, and if the list
    // shrinks, a "get" past its end throws and the walk returns false.
    const jint count = env->CallIntMethod(list, size);
    if (env->ExceptionCheck()) return failed(env);
    const jmethodID get = env->GetMethodID(listClass.get(), "get", "(I)Ljava/lang/Object;");
    if (get == nullptr) return failed(env);
    for (jint i = 0; i < count; ++i) {
        // Deleting each reference per pass keeps a long list from filling the local reference
        // table.
        ScopedLocalRef<jobject> element(env, env->CallObjectMethod(list, get, i));
        if (env->ExceptionCheck()) return failed(env);
        // The callback must not leave a Java exception pending, as the next "get" is a JNI call.
        each(i, element.get());
    }
    return true;
}

}  // namespace vostrel
