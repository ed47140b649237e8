/*
 * Translates between C++ and Java for the adapter's sources: exceptions into Java class names,
 * Java strings into std::string, ints into text. An operation passes javaClassFor the Mapped bits
 * of the errors it wants told apart, and gets back the class to throw. readJavaString reports
 * failure as a Poco::NullPointerException, which javaClassFor turns into the general failure class
 * whatever the bits. Nothing here keeps state between calls.
 */
#include "vostrel/ObjectServerJniSupport.h"

#include <sstream>

#include "objectserver/ObjectServerException.h"
#include "vostrel/JniScoped.h"

namespace objectserverjni
{
// Joined to the class names by literal concatenation; JNI class lookup wants the slash form.
#define OS_JAVA_PACKAGE "com/mobek/dravolix/dravolixbox/transformation/knxrf/knxrfstackadapter/"
const char* const AdapterLogger = "vostrel.ObjectServerJniAdapter";
const char* const FailedException = OS_JAVA_PACKAGE "ObjectServerFailedException";
const char* const ComObjectExistsException = OS_JAVA_PACKAGE "ComObjectExistsException";
const char* const ComObjectNotFoundException = OS_JAVA_PACKAGE "ComObjectNotFoundException";
const char* const ComObjectDataFormatException = OS_JAVA_PACKAGE "ComObjectDataFormatException";
const char* const GroupAddressExistsException = OS_JAVA_PACKAGE "GroupAddressExistsException";
const char* const GroupAddressNotFoundException = OS_JAVA_PACKAGE "GroupAddressNotFoundException";
const char* const AssociationExistsException = OS_JAVA_PACKAGE "AssociationExistsException";
#undef OS_JAVA_PACKAGE

const char* javaClassFor(const Poco::Exception& e, unsigned int mapped)
{
    namespace os = zadode::objectserver;
    if (dynamic_cast<const Poco::NullPointerException*>(&e))
        return FailedException;
    // Needs both the bit and the type. With mapped = 5 (1 + 4), an existing object and a bad data
    // format get classes of their own, while a missing object (bit 2) falls through to
    // FailedException. The cast also matches derived exceptions.
    if ((mapped & MapComObjectExists) && dynamic_cast<const os::ComObjectExistsException*>(&e))
        return ComObjectExistsException;
    if ((mapped & MapComObjectNotFound) && dynamic_cast<const os::ComObjectNotFoundException*>(&e))
        return ComObjectNotFoundException;
    if ((mapped & MapComObjectDataFormat) && dynamic_cast<const os::ComObjectDataFormatException*>(&e))
        return ComObjectDataFormatException;
    if ((mapped & MapGroupAddressExists) && dynamic_cast<const os::GroupAddressExistsException*>(&e))
        return GroupAddressExistsException;
    if ((mapped & MapGroupAddressNotFound) && dynamic_cast<const os::GroupAddressNotFoundException*>(&e))
        return GroupAddressNotFoundException;
    if ((mapped & MapAssociationExists) && dynamic_cast<const os::AssociationExistsException*>(&e))
        return AssociationExistsException;
    return FailedException;
}

std::string convertIntToString(int value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string readJavaString(JNIEnv* env, jstring string, const char* what)
{
    if (!string)
        throw Poco::NullPointerException(std::string("Keine gültige (Java) String-Instanz für ") + what
                                         + " vorhanden.");
    // Releases the characters on the throw below as well as on return; the caller gets a copy.
    vostrel::ScopedUtfChars chars(env, string);
    if (!chars.ok())
        throw Poco::NullPointerException(std::string("Die Zeichen des (Java) Strings ") + what
                                         + " konnten nicht gelesen werden.");
    return chars.str();
}

}
