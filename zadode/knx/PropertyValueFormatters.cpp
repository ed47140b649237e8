/*
 * Builds the property value and property description payloads from registered fields. Several
 * values share one field, so their setters read the current field, replace their own bits and
 * store the result; they can be called in any order.
 */
#include "zadode/knx/PropertyValueFormatters.h"

namespace zadode {
namespace knx {

PropertyValue_Read_Formatter::PropertyValue_Read_Formatter()
{
    addFormatter(&objectIndex_);
    addFormatter(&propertyId_);
    addFormatter(&elements_);
}

PropertyValue_Read_Formatter::~PropertyValue_Read_Formatter() = default;

void PropertyValue_Read_Formatter::setNumberOfElements(unsigned char count)
{
    // With 0x1001 stored, a count of 2 gives 0x2001 and keeps start index 1; a count of 16 is cut
    // to 0.
    elements_.set(static_cast<unsigned short>(((count & 0x0F) << 12) | (elements_.get() & 0x0FFF)));
}

void PropertyValue_Read_Formatter::setStartIndex(unsigned short startIndex)
{
    elements_.set(static_cast<unsigned short>((elements_.get() & 0xF000) | (startIndex & 0x0FFF)));
}

PropertyValue_Data_Formatter::PropertyValue_Data_Formatter()
{
    // The base constructor has already registered its three fields, so the data lands behind them.
    addFormatter(&data_);
}

PropertyValue_Data_Formatter::~PropertyValue_Data_Formatter() = default;

PropertyDescription_Read_Formatter::PropertyDescription_Read_Formatter()
{
    addFormatter(&objectIndex_);
    addFormatter(&propertyId_);
    addFormatter(&propertyIndex_);
}

PropertyDescription_Read_Formatter::~PropertyDescription_Read_Formatter() = default;

PropertyDescription_Response_Formatter::PropertyDescription_Response_Formatter()
{
    addFormatter(&type_);
    addFormatter(&maxElements_);
    addFormatter(&access_);
}

PropertyDescription_Response_Formatter::~PropertyDescription_Response_Formatter() = default;

void PropertyDescription_Response_Formatter::setWriteEnabled(bool enabled)
{
    type_.set(static_cast<unsigned char>(enabled ? (type_.get() | 0x80) : (type_.get() & 0x7F)));
}

void PropertyDescription_Response_Formatter::setType(unsigned char type)
{
    // The 0xC0 mask keeps the write-enabled bit and also bit 6, which has no accessor here.
    type_.set(static_cast<unsigned char>((type_.get() & 0xC0) | (type & 0x3F)));
}

void PropertyDescription_Response_Formatter::setReadLevel(unsigned char level)
{
    // Level 3 on access 0x21 gives 0x31; the write level stays 1.
    access_.set(static_cast<unsigned char>(((level & 0x0F) << 4) | (access_.get() & 0x0F)));
}

void PropertyDescription_Response_Formatter::setWriteLevel(unsigned char level)
{
    access_.set(static_cast<unsigned char>((access_.get() & 0xF0) | (level & 0x0F)));
}

} // namespace knx
} // namespace zadode
