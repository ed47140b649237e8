#pragma once

#include "zadode/services/ServiceOutputs.h"

#include <vector>

namespace zadode {
namespace services {
namespace detail {

// The result views that several services share; each service's own view
// derives from one of them and only names the service it reads.

// FunctionPropertyCommand, FunctionPropertyStateRead.
class FunctionPropertyOutputs : public ServiceOutputs {
public:
    unsigned char getObjectIndex() const;
    unsigned char getPropertyId() const;
    unsigned char getReturnCode() const;
    const std::vector<unsigned char>& getData() const;

protected:
    using ServiceOutputs::ServiceOutputs;
};

// PropertyValueRead, PropertyValueWrite.
class PropertyValueOutputs : public ServiceOutputs {
public:
    unsigned char getObjectIndex() const;
    unsigned char getPropertyId() const;
    unsigned char getNumberOfElements() const;
    unsigned short getStartIndex() const;
    const std::vector<unsigned char>& getData() const;

protected:
    using ServiceOutputs::ServiceOutputs;
};

// NetworkParameterReadDevice, NetworkParameterReadSystemBroadcast.
class NetworkParameterReadOutputs : public ServiceOutputs {
public:
    unsigned short getObjectType() const;
    unsigned char getPropertyId() const;
    const std::vector<unsigned char>& getTestInfoAndResult() const;

protected:
    using ServiceOutputs::ServiceOutputs;
};

// DomainAddressProgModeRead, DomainAddressSelectiveRead: parallel lists, one
// entry per answer.
class DomainAddressOutputs : public ServiceOutputs {
public:
    const std::vector<std::vector<unsigned char>>& getSerialNumbers() const;
    const std::vector<std::vector<unsigned char>>& getDomainAddresses() const;
    const std::vector<unsigned short>& getIndividualAddresses() const;

protected:
    using ServiceOutputs::ServiceOutputs;
};

// UserMemoryRead, UserMemoryWrite.
class UserMemoryOutputs : public ServiceOutputs {
public:
    unsigned int getAddress() const;
    unsigned char getNumber() const;
    const std::vector<unsigned char>& getData() const;

protected:
    using ServiceOutputs::ServiceOutputs;
};

// AuthorizeRequest, KeyWrite: the access level the device answered.
class LevelOutputs : public ServiceOutputs {
public:
    unsigned char getLevel() const;

protected:
    using ServiceOutputs::ServiceOutputs;
};

} // namespace detail
} // namespace services
} // namespace zadode
