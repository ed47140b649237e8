#pragma once
// The access layer's exception family. name() is the fixed text of each
// class; the display text is the name, or the name, ": " and the message.
#include <Poco/Exception.h>

#include <string>

namespace zadode {
namespace access {

// Declares one coded exception class of the family with its default code.
#define ZADODE_DECLARE_ACCESS_EXCEPTION(CLS, BASE, CODE)                     \
  class CLS : public BASE {                                                  \
   public:                                                                   \
    static constexpr int DefaultCode = CODE;                                     \
    explicit CLS(const std::string& message = std::string(), int code = CODE); \
    CLS(const std::string& message, const std::string& arg, int code = CODE);  \
    CLS(const CLS& other);                                                   \
    ~CLS() noexcept override;                                                \
    CLS& operator=(const CLS& other);                                        \
    const char* name() const noexcept override;                              \
    const char* className() const noexcept override;                         \
    Poco::Exception* clone() const override;                                 \
    void rethrow() const override;                                           \
  };

ZADODE_DECLARE_ACCESS_EXCEPTION(AccessPortException, Poco::Exception, 4096)
ZADODE_DECLARE_ACCESS_EXCEPTION(ProtocolNotSupportedException, AccessPortException, 4100)
ZADODE_DECLARE_ACCESS_EXCEPTION(LayerNotSupportedException, AccessPortException, 4101)
ZADODE_DECLARE_ACCESS_EXCEPTION(WriteLocalDeviceManagementException, AccessPortException, 4104)
// Not a Poco::TimeoutException: callers tell a missing L_Data.con apart from
// a silent transceiver.
ZADODE_DECLARE_ACCESS_EXCEPTION(LDataConfirmTimeoutException, AccessPortException, 4106)
ZADODE_DECLARE_ACCESS_EXCEPTION(InvalidTelegramException, AccessPortException, 4118)

}  // namespace access
}  // namespace zadode
