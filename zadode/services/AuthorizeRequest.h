#pragma once

#include "zadode/services/DeviceService.h"
#include "zadode/services/ServiceDefaults.h"
#include "zadode/services/detail/SharedOutputs.h"

namespace zadode {
namespace services {

// Authorises at a device with a key: one A_Authorize_Request, answered by
// A_Authorize_Response with the granted level. The key is never logged.
class AuthorizeRequest : public ServiceDefaults<AuthorizeRequest, DeviceService> {
public:
    static const std::string ServiceTypeLabel; // "AuthorizeRequest"

    using ServiceDefaults::ServiceDefaults;

    bool run(unsigned short individualAddress, unsigned int key);

protected:
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

// Results of the last successful run of a AuthorizeRequest.
class AuthorizeRequest_Out : public detail::LevelOutputs {
public:
    explicit AuthorizeRequest_Out(AuthorizeRequest& service)
        : LevelOutputs(service)
    {
    }
};

} // namespace services
} // namespace zadode
