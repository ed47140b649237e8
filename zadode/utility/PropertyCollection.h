#pragma once

#include <Poco/DynamicAny.h>
#include <Poco/Mutex.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zadode {
namespace utility {

// A thread-safe bag of named values. Services keep their type, state, inputs
// ("input.*") and results ("output.*") in it, and views read and write it by key.
//
// The three *Unsafe slots work on the map without locking; the public
// getProperty/setProperty take the collection's mutex around them. Keys marked
// secret (keys, passwords) are stored as given but never rendered by toString().
class PropertyCollection {
public:
    PropertyCollection();
    PropertyCollection(const PropertyCollection& other);
    PropertyCollection& operator=(const PropertyCollection& other);
    virtual ~PropertyCollection();

    virtual void setPropertyUnsafe(const std::string& key, const Poco::DynamicAny& value);
    virtual Poco::DynamicAny getPropertyUnsafe(const std::string& key) const;
    virtual Poco::DynamicAny getPropertyUnsafe(const std::string& key, const Poco::DynamicAny& defaultValue) const;

    // Stores a copy of the value, replacing the old one.
    void setProperty(const std::string& key, const Poco::DynamicAny& value);
    // The stored value, or an empty value when the key is absent.
    Poco::DynamicAny getProperty(const std::string& key) const;
    Poco::DynamicAny getProperty(const std::string& key, const Poco::DynamicAny& defaultValue) const;
    bool hasProperty(const std::string& key) const;
    std::vector<std::string> getKeys() const;

    // Typed read as Poco::DynamicAny::convert does it: the same type unchanged,
    // another scalar type by POCO's rules, an empty value raises
    // Poco::InvalidAccessException "Can not convert empty value.".
    template <typename T> T getValue(const std::string& key) const
    {
        Poco::FastMutex::ScopedLock lock(mutex_);
        const Poco::DynamicAny& value = findUnsafe(key);
        return value.convert<T>();
    }

    // Exact-type read of a stored container; the reference stays valid until
    // the key is written again. An empty value raises
    // Poco::InvalidAccessException, another type Poco::BadCastException.
    template <typename T> const T& getReference(const std::string& key) const
    {
        Poco::FastMutex::ScopedLock lock(mutex_);
        return findUnsafe(key).extract<T>();
    }

    // Marks a key whose value toString() must never show (it prints a mask).
    void setSecretKey(const std::string& key);
    bool isSecretKey(const std::string& key) const;

    // Every property in ascending key order: key, "::", the value as text and
    // a line end. Byte vectors are written in hexadecimal, lists of them
    // separated by ", ".
    std::string toString() const;
    // As toString(), with the secret keys left out.
    std::string toStringWithoutSecrets() const;

    // Renders one value the way toString() does.
    static std::string valueToString(const Poco::DynamicAny& value);

    static const std::string SecretMask;

private:
    const Poco::DynamicAny& findUnsafe(const std::string& key) const;
    std::string render(bool showSecretsMasked) const;

    typedef std::map<std::string, Poco::DynamicAny> Map;
    Map properties_;
    std::set<std::string> secretKeys_;
    mutable Poco::FastMutex mutex_;
};

} // namespace utility
} // namespace zadode
