#ifndef ZADODE_KNX_PROPERTYVALUEFORMATTERS_H
#define ZADODE_KNX_PROPERTYVALUEFORMATTERS_H

#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/WordFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// Payload of A_PropertyValue_Read: object index (1), property id (1), then
// two octets with the number of elements in the upper 4 bits and the start
// index in the lower 12 (10 01: one element from index 1).
class PropertyValue_Read_Formatter : public Formatter
{
public:
    PropertyValue_Read_Formatter();
    ~PropertyValue_Read_Formatter() override;

    unsigned char getObjectIndex() const { return objectIndex_.get(); }
    void setObjectIndex(unsigned char objectIndex) { objectIndex_.set(objectIndex); }
    unsigned char getPropertyId() const { return propertyId_.get(); }
    void setPropertyId(unsigned char propertyId) { propertyId_.set(propertyId); }
    // Four bits; higher bits are dropped.
    unsigned char getNumberOfElements() const { return static_cast<unsigned char>(elements_.get() >> 12); }
    void setNumberOfElements(unsigned char count);
    // Twelve bits; higher bits are dropped.
    unsigned short getStartIndex() const { return elements_.get() & 0x0FFF; }
    void setStartIndex(unsigned short startIndex);

private:
    ByteFormatter objectIndex_;
    ByteFormatter propertyId_;
    WordFormatter elements_;
};

// Payload of A_PropertyValue_Response and A_PropertyValue_Write: the read
// payload followed by the data octets.
class PropertyValue_Data_Formatter : public PropertyValue_Read_Formatter
{
public:
    PropertyValue_Data_Formatter();
    ~PropertyValue_Data_Formatter() override;

    const std::vector<unsigned char>& getData() const { return data_.get(); }
    void setData(const std::vector<unsigned char>& data) { data_.set(data); }

private:
    GreedyFormatter data_;
};

// Payload of A_PropertyDescription_Read: object index, property id, property index.
class PropertyDescription_Read_Formatter : public Formatter
{
public:
    PropertyDescription_Read_Formatter();
    ~PropertyDescription_Read_Formatter() override;

    unsigned char getObjectIndex() const { return objectIndex_.get(); }
    void setObjectIndex(unsigned char objectIndex) { objectIndex_.set(objectIndex); }
    unsigned char getPropertyId() const { return propertyId_.get(); }
    void setPropertyId(unsigned char propertyId) { propertyId_.set(propertyId); }
    unsigned char getPropertyIndex() const { return propertyIndex_.get(); }
    void setPropertyIndex(unsigned char propertyIndex) { propertyIndex_.set(propertyIndex); }

private:
    ByteFormatter objectIndex_;
    ByteFormatter propertyId_;
    ByteFormatter propertyIndex_;
};

// Payload of A_PropertyDescription_Response: the read payload, then the type
// octet (bit 7 write enabled, bits 5..0 property data type), the maximum
// number of elements (12 bits in two octets) and the access octet (read
// level in the high nibble, write level in the low nibble).
class PropertyDescription_Response_Formatter : public PropertyDescription_Read_Formatter
{
public:
    PropertyDescription_Response_Formatter();
    ~PropertyDescription_Response_Formatter() override;

    bool getWriteEnabled() const { return (type_.get() & 0x80) != 0; }
    void setWriteEnabled(bool enabled);
    unsigned char getType() const { return type_.get() & 0x3F; }
    void setType(unsigned char type);
    unsigned short getMaxNumberOfElements() const { return maxElements_.get() & 0x0FFF; }
    void setMaxNumberOfElements(unsigned short count) { maxElements_.set(count & 0x0FFF); }
    unsigned char getReadLevel() const { return static_cast<unsigned char>(access_.get() >> 4); }
    void setReadLevel(unsigned char level);
    unsigned char getWriteLevel() const { return access_.get() & 0x0F; }
    void setWriteLevel(unsigned char level);

private:
    ByteFormatter type_;
    WordFormatter maxElements_;
    ByteFormatter access_;
};

} // namespace knx
} // namespace zadode

#endif
