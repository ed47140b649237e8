#pragma once
// Failures of the group object server: one base class and one class per kind
// of failure, each with a fixed code. The bridge catches them by class.

#include <Poco/Exception.h>

namespace zadode {
namespace objectserver {

enum ObjectServerErrorCode
{
    ComObjectExistsCode = 12289,          // 0x3001
    ComObjectNotFoundCode = 12290,        // 0x3002
    ComObjectDataFormatCode = 12291,      // 0x3003
    GroupAddressExistsCode = 12292,       // 0x3004
    GroupAddressNotFoundCode = 12293,     // 0x3005
    AssociationExistsCode = 12294,        // 0x3006
    AssociationNotFoundCode = 12295,      // 0x3007
    InvalidAccessPortCode = 12296,        // 0x3008
    InvalidObjectStoreCode = 12297        // 0x3009
};

// Every class defaults to its own code, so a raise with no arguments still
// carries it.
POCO_DECLARE_EXCEPTION(, ObjectServerException, Poco::Exception)
POCO_DECLARE_EXCEPTION_CODE(, ComObjectExistsException, ObjectServerException, ComObjectExistsCode)
POCO_DECLARE_EXCEPTION_CODE(, ComObjectNotFoundException, ObjectServerException, ComObjectNotFoundCode)
POCO_DECLARE_EXCEPTION_CODE(, ComObjectDataFormatException, ObjectServerException, ComObjectDataFormatCode)
POCO_DECLARE_EXCEPTION_CODE(, GroupAddressExistsException, ObjectServerException, GroupAddressExistsCode)
POCO_DECLARE_EXCEPTION_CODE(, GroupAddressNotFoundException, ObjectServerException, GroupAddressNotFoundCode)
POCO_DECLARE_EXCEPTION_CODE(, AssociationExistsException, ObjectServerException, AssociationExistsCode)
POCO_DECLARE_EXCEPTION_CODE(, AssociationNotFoundException, ObjectServerException, AssociationNotFoundCode)
POCO_DECLARE_EXCEPTION_CODE(, InvalidAccessPortException, ObjectServerException, InvalidAccessPortCode)
POCO_DECLARE_EXCEPTION_CODE(, InvalidObjectStoreException, ObjectServerException, InvalidObjectStoreCode)

} // namespace objectserver
} // namespace zadode
