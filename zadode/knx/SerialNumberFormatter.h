#ifndef ZADODE_KNX_SERIALNUMBERFORMATTER_H
#define ZADODE_KNX_SERIALNUMBERFORMATTER_H

#include "zadode/knx/FieldFormatter.h"
#include "zadode/knx/SixByteArray.h"

namespace zadode {
namespace knx {

// Six octets in the order of its SixByteArray (a serial number or an RF
// domain address). Zero until set or read.
class SerialNumberFormatter : public FieldFormatter
{
public:
    SerialNumberFormatter() = default;

    const SixByteArray& getSerialNumber() const { return value_; }
    void setSerialNumber(const SixByteArray& value) { value_ = value; markValid(); }

    std::size_t size() const override { return SixByteArray::Size; }
    void readImpl(Buffer& buffer) override;
    void writeImpl(Buffer& buffer) override;

private:
    SixByteArray value_;
};

} // namespace knx
} // namespace zadode

#endif
