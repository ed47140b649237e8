/*
 * Keeps named dynamic values in a sorted map beside a set of secret key names, and renders them as
 * text. One mutex guards both: the public reads and writes take it, then call unlocked helpers
 * that do the map work. Copying takes the source's values and secret marks together under the
 * source's lock. Rendering walks the map under the lock, consults the marks for each key and turns
 * the remaining values into text through a static function that needs no lock.
 */
#include "zadode/utility/PropertyCollection.h"

#include "zadode/utility/LoggerFormatter.h"

#include <Poco/Exception.h>
#include <Poco/NumberFormatter.h>

namespace zadode {
namespace utility {

const std::string PropertyCollection::SecretMask = "********";

namespace {

// findUnsafe returns a reference even for an absent key, so the empty value must outlive the call.
const Poco::DynamicAny& emptyValue()
{
    static const Poco::DynamicAny empty;
    return empty;
}

template <typename T> std::string joinNumbers(const std::vector<T>& values)
{
    // {7, 300} gives "7, 300"; an empty vector gives an empty string.
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ", ";
        text += Poco::NumberFormatter::format(static_cast<unsigned long>(values[i]));
    }
    return text;
}

} // namespace

PropertyCollection::PropertyCollection() { }

PropertyCollection::PropertyCollection(const PropertyCollection& other)
{
    // Only the source is locked, as no other thread can know the new object yet. The maps are
    // copied in the body because an initializer list would run before this lock.
    Poco::FastMutex::ScopedLock lock(other.mutex_);
    properties_ = other.properties_;
    secretKeys_ = other.secretKeys_;
}

PropertyCollection& PropertyCollection::operator=(const PropertyCollection& other)
{
    if (this == &other)
        return *this;
    // The two mutexes are never held together, so a = b and b = a on two threads cannot deadlock.
    // A copy that throws leaves this object unchanged. The old contents end up in these locals and
    // are destroyed after the second lock is released, which ends references from getReference.
    Map properties;
    std::set<std::string> secrets;
    {
        Poco::FastMutex::ScopedLock lock(other.mutex_);
        properties = other.properties_;
        secrets = other.secretKeys_;
    }
    Poco::FastMutex::ScopedLock lock(mutex_);
    properties_.swap(properties);
    secretKeys_.swap(secrets);
    return *this;
}

PropertyCollection::~PropertyCollection() { }

void PropertyCollection::setPropertyUnsafe(const std::string& key, const Poco::DynamicAny& value)
{
    properties_[key] = value;
}

Poco::DynamicAny PropertyCollection::getPropertyUnsafe(const std::string& key) const
{
    return findUnsafe(key);
}

Poco::DynamicAny PropertyCollection::getPropertyUnsafe(
    const std::string& key, const Poco::DynamicAny& defaultValue) const
{
    Map::const_iterator it = properties_.find(key);
    // A key stored with an empty value counts as present: the caller gets the empty value, not the
    // default.
    return it == properties_.end() ? defaultValue : it->second;
}

const Poco::DynamicAny& PropertyCollection::findUnsafe(const std::string& key) const
{
    Map::const_iterator it = properties_.find(key);
    return it == properties_.end() ? emptyValue() : it->second;
}

void PropertyCollection::setProperty(const std::string& key, const Poco::DynamicAny& value)
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    // This virtual call runs with the non-recursive mutex held, so an override must not call a
    // locking method of the same object.
    setPropertyUnsafe(key, value);
}

Poco::DynamicAny PropertyCollection::getProperty(const std::string& key) const
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    return getPropertyUnsafe(key);
}

Poco::DynamicAny PropertyCollection::getProperty(const std::string& key, const Poco::DynamicAny& defaultValue) const
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    return getPropertyUnsafe(key, defaultValue);
}

bool PropertyCollection::hasProperty(const std::string& key) const
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    return properties_.find(key) != properties_.end();
}

std::vector<std::string> PropertyCollection::getKeys() const
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(properties_.size());
    for (Map::const_iterator it = properties_.begin(); it != properties_.end(); ++it)
        keys.push_back(it->first);
    return keys;
}

void PropertyCollection::setSecretKey(const std::string& key)
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    // The mark is independent of the value: it may precede the first write and survives later
    // ones.
    secretKeys_.insert(key);
}

bool PropertyCollection::isSecretKey(const std::string& key) const
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    return secretKeys_.count(key) != 0;
}

std::string PropertyCollection::valueToString(const Poco::DynamicAny& value)
{
    // Tested first, because convert would throw on an empty value and the handler below would
    // print "<value>".
    if (value.isEmpty())
        return std::string();
    const std::type_info& type = value.type();
    if (type == typeid(std::vector<unsigned char>))
        return LoggerFormatter::toHex(value.extract<std::vector<unsigned char>>());
    if (type == typeid(std::vector<std::vector<unsigned char>>)) {
        const std::vector<std::vector<unsigned char>>& lists = value.extract<std::vector<std::vector<unsigned char>>>();
        std::string text;
        for (std::size_t i = 0; i < lists.size(); ++i) {
            if (i)
                text += ", ";
            // {{0x01, 0x02}, {0x03}} gives "01 02, 03": blanks within a list, commas between
            // lists.
            text += LoggerFormatter::toHex(lists[i]);
        }
        return text;
    }
    if (type == typeid(std::vector<unsigned short>))
        return joinNumbers(value.extract<std::vector<unsigned short>>());
    if (type == typeid(std::vector<unsigned int>))
        return joinNumbers(value.extract<std::vector<unsigned int>>());
    try {
        return value.convert<std::string>();
    } catch (const Poco::Exception&) {
        // A type the dynamic value cannot render; show that a value is there.
        return "<value>";
    }
}

std::string PropertyCollection::toString() const { return render(true); }

std::string PropertyCollection::toStringWithoutSecrets() const { return render(false); }

std::string PropertyCollection::render(bool showSecretsMasked) const
{
    Poco::FastMutex::ScopedLock lock(mutex_);
    std::string text;
    for (Map::const_iterator it = properties_.begin(); it != properties_.end(); ++it) {
        const bool secret = secretKeys_.count(it->first) != 0;
        if (secret && !showSecretsMasked)
            continue;
        text += it->first;
        text += "::";
        // The mask has a fixed length, so it does not reveal the value's size.
        text += secret ? SecretMask : valueToString(it->second);
        text += '\n';
    }
    return text;
}

} // namespace utility
} // namespace zadode
