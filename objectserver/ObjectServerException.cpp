/*
 * Defines the object server's exception classes through Poco's macro, which generates the
 * constructors, name(), clone() and rethrow() of each. The text given here is what name() returns;
 * displayText() begins with it and adds the message when there is one, so a raise with only a code
 * still logs readable text.
 */
#include "objectserver/ObjectServerException.h"

#include <typeinfo>

namespace zadode {
namespace objectserver {

// The generated className() uses typeid, which needs the typeinfo header.
POCO_IMPLEMENT_EXCEPTION(ObjectServerException, Poco::Exception,
    "zadodeObjectServer exception")
POCO_IMPLEMENT_EXCEPTION(ComObjectExistsException, ObjectServerException,
    "ComObject already exists in the Object Store (with the same number)")
POCO_IMPLEMENT_EXCEPTION(ComObjectNotFoundException, ObjectServerException,
    "ComObject was not found in the Object Store")
POCO_IMPLEMENT_EXCEPTION(ComObjectDataFormatException, ObjectServerException,
    "ComObject data format mismatch (datapoint size mismatch)")
POCO_IMPLEMENT_EXCEPTION(GroupAddressExistsException, ObjectServerException,
    "GroupAddress already exists in the Object Store (with the same id)")
POCO_IMPLEMENT_EXCEPTION(GroupAddressNotFoundException, ObjectServerException,
    "GroupAddress was not found in the Object Store")
POCO_IMPLEMENT_EXCEPTION(AssociationExistsException, ObjectServerException,
    "Association exists between ComObject(s) and GroupAddress(es)")
POCO_IMPLEMENT_EXCEPTION(AssociationNotFoundException, ObjectServerException,
    "No association exists")
POCO_IMPLEMENT_EXCEPTION(InvalidAccessPortException, ObjectServerException,
    "Invalid Access Port: AccessPort has not been set")
POCO_IMPLEMENT_EXCEPTION(InvalidObjectStoreException, ObjectServerException,
    "Invalid Object Store: ObjectStore has not been set")

} // namespace objectserver
} // namespace zadode
