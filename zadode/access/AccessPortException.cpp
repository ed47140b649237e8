/*
 * Generates the member definitions of the access exception classes from one macro, so that the
 * whole family behaves alike. Each constructor hands its message and code up through its base to
 * Poco::Exception, which stores them.
 */
#include "zadode/access/AccessPortException.h"


namespace zadode {
namespace access {

// clone() and rethrow() are defined anew for each class because an inherited version would copy or
// throw only the base part, and a handler for the derived type would no longer match. The caller
// owns the object clone() returns.
#define ZADODE_IMPLEMENT_ACCESS_EXCEPTION(CLS, BASE, NAME)                                          \
  CLS::CLS(const std::string& message, int code) : BASE(message, code) {}                            \
  CLS::CLS(const std::string& message, const std::string& arg, int code) : BASE(message, arg, code) {} \
  CLS::CLS(const CLS& other) : BASE(other) {}                                                        \
  CLS::~CLS() noexcept {}                                                                            \
  CLS& CLS::operator=(const CLS& other) {                                                            \
    BASE::operator=(other);                                                                          \
    return *this;                                                                                    \
  }                                                                                                  \
  const char* CLS::name() const noexcept { return NAME; }                                            \
  const char* CLS::className() const noexcept { return "zadode::access::" #CLS; }                  \
  Poco::Exception* CLS::clone() const { return new CLS(*this); }                                     \
  void CLS::rethrow() const { throw *this; }

// BASE must be the base named in the header's declaration, as the constructors initialise it
// directly. The most derived default code wins: InvalidTelegramException("x") passes 4118 up
// explicitly, so the 4096 of AccessPortException is not used.
ZADODE_IMPLEMENT_ACCESS_EXCEPTION(AccessPortException, Poco::Exception, "zadodeAccess exception")
ZADODE_IMPLEMENT_ACCESS_EXCEPTION(ProtocolNotSupportedException, AccessPortException, "The protocol is not supported.")
ZADODE_IMPLEMENT_ACCESS_EXCEPTION(LayerNotSupportedException, AccessPortException, "The layer is not supported.")
ZADODE_IMPLEMENT_ACCESS_EXCEPTION(WriteLocalDeviceManagementException, AccessPortException,
                                  "Write local device management falied.")
ZADODE_IMPLEMENT_ACCESS_EXCEPTION(LDataConfirmTimeoutException, AccessPortException, "L_Data.con timeout.")
ZADODE_IMPLEMENT_ACCESS_EXCEPTION(InvalidTelegramException, AccessPortException, "Invalid Telegram.")

}  // namespace access
}  // namespace zadode
