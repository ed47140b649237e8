#pragma once

#include <jni.h>

#include <string>

#include <Poco/Exception.h>

#include "zadode/connector/KitLog.h"

// Small helpers shared by the sources of the object-server adapter.
namespace objectserverjni
{
extern const char* const AdapterLogger;
extern const char* const FailedException;
extern const char* const ComObjectExistsException;
extern const char* const ComObjectNotFoundException;
extern const char* const ComObjectDataFormatException;
extern const char* const GroupAddressExistsException;
extern const char* const GroupAddressNotFoundException;
extern const char* const AssociationExistsException;

// Object-server errors that an operation maps to Java classes of their own; every other
// POCO exception becomes ObjectServerFailedException.
enum Mapped
{
    MapComObjectExists = 1,
    MapComObjectNotFound = 2,
    MapComObjectDataFormat = 4,
    MapGroupAddressExists = 8,
    MapGroupAddressNotFound = 16,
    MapAssociationExists = 32
};

const char* javaClassFor(const Poco::Exception& e, unsigned int mapped);

// Decimal text of an int, as stream insertion gives it.
std::string convertIntToString(int value);

// A copy of a Java string's characters, released at once. A null string is refused with a
// Poco::NullPointerException naming the argument.
std::string readJavaString(JNIEnv* env, jstring string, const char* what);
}

// One line on the adapter's logger, built only when the logger admits the priority.
#define OS_ADAPTER_LOG(priority, text) ZADODE_KIT_LOG(::objectserverjni::AdapterLogger, (priority), (text))
