#ifndef ZADODE_KNX_FUNCTIONPROPERTYFORMATTERS_H
#define ZADODE_KNX_FUNCTIONPROPERTYFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// Payload of A_FunctionPropertyCommand and A_FunctionPropertyState_Read:
// object index, property id, data.
class FunctionProperty_Command_Formatter : public Formatter
{
public:
    FunctionProperty_Command_Formatter();
    ~FunctionProperty_Command_Formatter() override;

    unsigned char getObjectIndex() const { return objectIndex_.get(); }
    void setObjectIndex(unsigned char objectIndex) { objectIndex_.set(objectIndex); }
    unsigned char getPropertyId() const { return propertyId_.get(); }
    void setPropertyId(unsigned char propertyId) { propertyId_.set(propertyId); }
    const std::vector<unsigned char>& getData() const { return data_.get(); }
    void setData(const std::vector<unsigned char>& data) { data_.set(data); }

private:
    ByteFormatter objectIndex_;
    ByteFormatter propertyId_;
    GreedyFormatter data_;
};

// Payload of A_FunctionPropertyState_Response: object index, property id,
// then a return code and data. A device that refuses the command answers
// without return code, so both are optional on reading.
class FunctionProperty_StateResponse_Formatter : public Formatter
{
public:
    FunctionProperty_StateResponse_Formatter();
    ~FunctionProperty_StateResponse_Formatter() override;

    unsigned char getObjectIndex() const { return objectIndex_.get(); }
    void setObjectIndex(unsigned char objectIndex) { objectIndex_.set(objectIndex); }
    unsigned char getPropertyId() const { return propertyId_.get(); }
    void setPropertyId(unsigned char propertyId) { propertyId_.set(propertyId); }
    bool hasReturnCode() const { return !rest_.get().empty(); }
    // 0 when the answer has none.
    unsigned char getReturnCode() const { return hasReturnCode() ? rest_.get()[0] : 0; }
    // The octets after the return code.
    std::vector<unsigned char> getData() const;
    // Writes the return code followed by the data.
    void setReturnCodeAndData(unsigned char returnCode, const std::vector<unsigned char>& data);
    // Writes neither return code nor data.
    void clearReturnCode() { rest_.set(std::vector<unsigned char>()); }

private:
    ByteFormatter objectIndex_;
    ByteFormatter propertyId_;
    GreedyFormatter rest_;
};

} // namespace knx
} // namespace zadode

#endif
