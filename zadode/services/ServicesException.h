#pragma once

#include <Poco/Exception.h>

namespace zadode {
namespace services {

// The service layer's exception family. Each class carries its fixed name
// (name() and what()), its default code and an optional message; the display
// text is the name, followed by ": " and the message when there is one.
//
// Hierarchy as the callers' catch orders need it: every class derives directly
// from ServicesException except the two ways of getting no answer, which derive
// from NoResponseFromDeviceException. A negative confirmation is not a
// time-out: NegativeConfirmException is a sibling of ResponseTimeoutException.
POCO_DECLARE_EXCEPTION_CODE(, ServicesException, Poco::Exception, 8192)
POCO_DECLARE_EXCEPTION_CODE(, UnknownServiceTypeException, ServicesException, 8193)
POCO_DECLARE_EXCEPTION_CODE(, ServicePortNotSetException, ServicesException, 8194)
POCO_DECLARE_EXCEPTION_CODE(, OperationCancelledException, ServicesException, 8195)
POCO_DECLARE_EXCEPTION_CODE(, NoResponseFromDeviceException, ServicesException, 8196)
POCO_DECLARE_EXCEPTION_CODE(, ResponseTimeoutException, NoResponseFromDeviceException, 8196)
POCO_DECLARE_EXCEPTION_CODE(, NegativeConfirmException, NoResponseFromDeviceException, 8196)
POCO_DECLARE_EXCEPTION_CODE(, InvalidInputParameterException, ServicesException, 8197)
POCO_DECLARE_EXCEPTION_CODE(, DeviceErrorException, ServicesException, 8198)
POCO_DECLARE_EXCEPTION_CODE(, ObjectTypeNotSupportedException, ServicesException, 8199)
POCO_DECLARE_EXCEPTION_CODE(, PropertyIdNotSupportedException, ServicesException, 8200)
POCO_DECLARE_EXCEPTION_CODE(, NoDeviceInProgModeException, ServicesException, 8201)
POCO_DECLARE_EXCEPTION_CODE(, MoreDevicesInProgModeException, ServicesException, 8202)
POCO_DECLARE_EXCEPTION_CODE(, WriteIndAddrFailedException, ServicesException, 8203)
POCO_DECLARE_EXCEPTION_CODE(, WriteDomainAddrFailedException, ServicesException, 8204)
POCO_DECLARE_EXCEPTION_CODE(, AccessPortNotSetException, ServicesException, 8205)
POCO_DECLARE_EXCEPTION_CODE(, NegativeResponseException, ServicesException, 8206)

} // namespace services
} // namespace zadode
