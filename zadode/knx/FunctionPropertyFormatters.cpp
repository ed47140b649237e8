/*
 * Lays out function property payloads by registering member fields in wire order. In the response,
 * return code and data share one greedy field, so an answer that ends after the property id still
 * reads as valid.
 */
#include "zadode/knx/FunctionPropertyFormatters.h"

namespace zadode {
namespace knx {

FunctionProperty_Command_Formatter::FunctionProperty_Command_Formatter()
{
    addFormatter(&objectIndex_);
    addFormatter(&propertyId_);
    addFormatter(&data_);
}

FunctionProperty_Command_Formatter::~FunctionProperty_Command_Formatter() = default;

FunctionProperty_StateResponse_Formatter::FunctionProperty_StateResponse_Formatter()
{
    addFormatter(&objectIndex_);
    addFormatter(&propertyId_);
    addFormatter(&rest_);
}

FunctionProperty_StateResponse_Formatter::~FunctionProperty_StateResponse_Formatter() = default;

std::vector<unsigned char> FunctionProperty_StateResponse_Formatter::getData() const
{
    const std::vector<unsigned char>& rest = rest_.get();
    // Without this check, begin() + 1 would step past the end of an empty vector.
    if (rest.empty())
        return std::vector<unsigned char>();
    // Skips the return code: 00 12 34 yields 12 34.
    return std::vector<unsigned char>(rest.begin() + 1, rest.end());
}

void FunctionProperty_StateResponse_Formatter::setReturnCodeAndData(unsigned char returnCode,
                                                                    const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> rest;
    rest.reserve(data.size() + 1);
    // Pushed even when data is empty, so hasReturnCode() is true afterwards.
    rest.push_back(returnCode);
    rest.insert(rest.end(), data.begin(), data.end());
    rest_.set(rest);
}

} // namespace knx
} // namespace zadode
