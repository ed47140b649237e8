#pragma once

// What every proxy's createInstance shares: the serial-port handle checks, the
// error for a handle field it cannot find, and storing the new handle. One
// place for the texts Java relies on.

#include "vostrel/NativeFrame.h"

#include <jni.h>

#include <memory>
#include <string>

namespace zadode {
namespace access {
class FT12_SerialPort;
}
}  // namespace zadode

namespace vostrel {

// The port held by the serial-port adapter behind `serialPortHandle`. Throws
// Poco::NullPointerException for handle 0, for a handle whose address part is
// null, and for an adapter that holds no port, each with its own text.
std::shared_ptr<zadode::access::FT12_SerialPort> sharedSerialPort(jlong serialPortHandle);

// Describes and clears the pending Java exception and hands it back as a
// local reference of the caller's (null when none was pending).
jthrowable takePendingException(JNIEnv* env);

// After a failed lookup of a proxy's handle field: raises
// java/lang/InstantiationException with `signature`, ": " and the toString()
// text of `cause` (the signature alone without one). Logs the text on
// `dispatcherLogger` when the class cannot be found.
void raiseInstantiationException(JNIEnv* env, const char* dispatcherLogger, const std::string& signature,
                                 jthrowable cause);

// Stores a new adapter handle in the proxy's field; a handle already there is
// overwritten with a warning (that adapter stays alive: Java owns the decision).
void storeAdapterHandle(JNIEnv* env, jobject proxy, jfieldID field, jlong handle, const JniFamily& family,
                        const std::string& signature);

}  // namespace vostrel
