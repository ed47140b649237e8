/*
 * Keeps a single octet together with the validity state inherited from FieldFormatter.
 */
#ifndef ZADODE_KNX_BYTEFORMATTER_H
#define ZADODE_KNX_BYTEFORMATTER_H

#include "zadode/knx/FieldFormatter.h"

namespace zadode {
namespace knx {

// One octet; 0 after construction.
class ByteFormatter : public FieldFormatter
{
public:
    ByteFormatter() = default;

    unsigned char get() const { return value_; }
    // Marks the field valid as well, so a value set after an incomplete read makes it usable
    // again.
    void set(unsigned char value) { value_ = value; markValid(); }

    std::size_t size() const override { return 1; }
    void readImpl(Buffer& buffer) override;
    void writeImpl(Buffer& buffer) override;

private:
    unsigned char value_ = 0;
};

} // namespace knx
} // namespace zadode

#endif
