#pragma once

#include "zadode/services/DeviceService.h"

namespace zadode {
namespace services {

// Authorises at a device with a key: one A_Authorize_Request, answered by
// A_Authorize_Response with the granted level. The key is never logged.
class AuthorizeRequest : public DeviceService {
public:
    static const std::string ServiceTypeLabel; // "AuthorizeRequest"

    AuthorizeRequest();
    explicit AuthorizeRequest(std::shared_ptr<ServicePort> servicePort);
    AuthorizeRequest(const Service& other);
    AuthorizeRequest(const AuthorizeRequest& other)
        : AuthorizeRequest(static_cast<const Service&>(other))
    {
    }
    virtual ~AuthorizeRequest();

    bool run(unsigned short individualAddress, unsigned int key);

protected:
    virtual bool runImpl() override;

private:
    void setProperties();
};

// Results of the last successful run of a AuthorizeRequest.
class AuthorizeRequest_Out {
public:
    explicit AuthorizeRequest_Out(AuthorizeRequest& service);
    ~AuthorizeRequest_Out();

    unsigned char getLevel() const;

private:
    AuthorizeRequest& service_;
};

} // namespace services
} // namespace zadode
