#pragma once

#include "zadode/services/Service.h"

#include <string>

namespace zadode {
namespace services {

// Base of the result views (<Service>_Out): typed reads of the service's
// "output." keys. A view refers to its service and must not outlive it;
// what it returns is what the last run wrote (or the defaults).
class ServiceOutputs {
protected:
    explicit ServiceOutputs(const Service& service)
        : service_(service)
    {
    }

    template <typename T> T value(const std::string& key) const
    {
        return service_.getValue<T>(key);
    }

    template <typename T> const T& reference(const std::string& key) const
    {
        return service_.getReference<T>(key);
    }

private:
    const Service& service_;
};

} // namespace services
} // namespace zadode
