/*
 * Generates the member functions of the service exceptions through Poco's macro, which for each
 * class defines the constructors, name(), className(), clone() and rethrow(). The numeric codes
 * are not set here: they are the default arguments of the constructors that the header declares.
 * <typeinfo> is needed because className() uses typeid.
 */
#include "zadode/services/ServicesException.h"

#include <typeinfo>

namespace zadode {
namespace services {

// The second argument must be the same base class as in the header, because the generated
// constructors initialise that base. clone() and rethrow() keep the concrete type, so an exception
// held as a Poco::Exception can be raised again without slicing. For example,
// ResponseTimeoutException("x") gives the display text "Response Timeout: x".
POCO_IMPLEMENT_EXCEPTION(ServicesException, Poco::Exception, "zadodeServices exception")
POCO_IMPLEMENT_EXCEPTION(UnknownServiceTypeException, ServicesException, "Unknown service type")
POCO_IMPLEMENT_EXCEPTION(ServicePortNotSetException, ServicesException, "Service port not set")
POCO_IMPLEMENT_EXCEPTION(OperationCancelledException, ServicesException, "Operation cancelled")
POCO_IMPLEMENT_EXCEPTION(NoResponseFromDeviceException, ServicesException, "No response from device")
POCO_IMPLEMENT_EXCEPTION(ResponseTimeoutException, NoResponseFromDeviceException, "Response Timeout")
POCO_IMPLEMENT_EXCEPTION(NegativeConfirmException, NoResponseFromDeviceException, "Negative L_DATA_Con")
POCO_IMPLEMENT_EXCEPTION(InvalidInputParameterException, ServicesException, "Invalid input parameter")
POCO_IMPLEMENT_EXCEPTION(DeviceErrorException, ServicesException, "Device error")
POCO_IMPLEMENT_EXCEPTION(
    ObjectTypeNotSupportedException, ServicesException, "The object type is not supported by the remote device")
POCO_IMPLEMENT_EXCEPTION(
    PropertyIdNotSupportedException, ServicesException, "The PID is not supported by the remote device")
POCO_IMPLEMENT_EXCEPTION(NoDeviceInProgModeException, ServicesException, "No device in programming mode")
POCO_IMPLEMENT_EXCEPTION(MoreDevicesInProgModeException, ServicesException, "More than one device in programming mode")
POCO_IMPLEMENT_EXCEPTION(WriteIndAddrFailedException, ServicesException, "Writing individual address failed")
POCO_IMPLEMENT_EXCEPTION(WriteDomainAddrFailedException, ServicesException, "Writing domain address failed")
POCO_IMPLEMENT_EXCEPTION(AccessPortNotSetException, ServicesException, "Access port not set")
POCO_IMPLEMENT_EXCEPTION(NegativeResponseException, ServicesException, "Negative Response")

} // namespace services
} // namespace zadode
