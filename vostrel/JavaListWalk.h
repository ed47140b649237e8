#pragma once

// Walks a Java list through its own class's "size" "()I" and "get" "(I)Ljava/lang/Object;".

#include <jni.h>

#include <functional>

namespace vostrel {

// Calls `each(index, element)` for every element, the element a local reference that is
// deleted after the call (it may be null). Returns false when the list's class lacks one of the
// two methods or when "size" or a "get" throws: the Java exception is described (standard
// error) and cleared, and the walk ends at once. The list must not be null.
bool forEachJavaListElement(JNIEnv* env, jobject list, const std::function<void(jint, jobject)>& each);

}  // namespace vostrel
