#pragma once

#include "zadode/services/Service.h"

#include <string>

namespace zadode {
namespace services {

// Base of the typed views of the RF extension services (<Service>_In for the
// inputs, <Service>_Out for the outputs). A view refers to its service,
// keeps nothing else and must not outlive it.
//
// Scalars are read as Poco::DynamicAny::convert reads them (another scalar
// type is converted, an empty value raises Poco::InvalidAccessException
// "Can not convert empty value."); vectors are read by exact type, as a
// reference that stays valid until the key is written again.
class ServiceView {
protected:
    explicit ServiceView(Service& service)
        : service_(service)
    {
    }

    template <typename T> T value(const std::string& key) const { return service_.getValue<T>(key); }

    template <typename T> const T& reference(const std::string& key) const
    {
        return service_.getReference<T>(key);
    }

    // Stores the value with the key's own type T.
    template <typename T> void store(const std::string& key, const T& value) { service_.setProperty(key, value); }

private:
    Service& service_;
};

} // namespace services
} // namespace zadode
