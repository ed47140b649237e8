#ifndef ZADODE_KNX_NETWORKPARAMETER_READ_FORMATTER_H
#define ZADODE_KNX_NETWORKPARAMETER_READ_FORMATTER_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/WordFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// Payload of A_NetworkParameter_Read, _Response and _Write: interface object
// type (2, most significant first), property id (1), test info or value (the rest).
class NetworkParameter_Read_Formatter : public Formatter
{
public:
    NetworkParameter_Read_Formatter();
    ~NetworkParameter_Read_Formatter() override;

    unsigned short getObjectType() const { return objectType_.get(); }
    void setObjectType(unsigned short objectType) { objectType_.set(objectType); }
    unsigned char getPropertyId() const { return propertyId_.get(); }
    void setPropertyId(unsigned char propertyId) { propertyId_.set(propertyId); }
    const std::vector<unsigned char>& getTestInfo() const { return testInfo_.get(); }
    void setTestInfo(const std::vector<unsigned char>& testInfo) { testInfo_.set(testInfo); }

private:
    WordFormatter objectType_;
    ByteFormatter propertyId_;
    GreedyFormatter testInfo_;
};

} // namespace knx
} // namespace zadode

#endif
