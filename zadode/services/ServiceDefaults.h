#pragma once

#include "zadode/services/Service.h"

#include <memory>

namespace zadode {
namespace services {

// The three constructors every service has, written once. A service derives
// from ServiceDefaults<itself, its base> and takes them over with
// `using ServiceDefaults::ServiceDefaults;`:
//   - default: no service port;
//   - explicit on a shared service port;
//   - from another service: its service port and every "input." key of the
//     other that the new service does not have itself (see Service).
// Each builds the base, then writes the service's "service.type"
// (Derived::ServiceTypeLabel) and the defaults of its own keys
// (Derived::setDefaults, a static function that writes properties only: the
// derived part does not exist yet when it runs). A service without keys of
// its own declares no setDefaults; the one here writes nothing.
template <class Derived, class Base> class ServiceDefaults : public Base {
public:
    ServiceDefaults()
    {
        writeDefaults();
    }

    explicit ServiceDefaults(std::shared_ptr<ServicePort> servicePort)
        : Base(servicePort)
    {
        writeDefaults();
    }

    ServiceDefaults(const Service& other)
        : Base(other)
    {
        writeDefaults();
    }

    ServiceDefaults(const ServiceDefaults& other)
        : ServiceDefaults(static_cast<const Service&>(other))
    {
    }

protected:
    static void setDefaults(Service&) { }

private:
    void writeDefaults()
    {
        this->setProperty(Service::Type_Key, Derived::ServiceTypeLabel);
        Derived::setDefaults(*this);
    }
};

} // namespace services
} // namespace zadode
