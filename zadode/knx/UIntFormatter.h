/*
 * Keeps one four-octet telegram field as a host integer, with its size fixed whatever the value.
 */
#ifndef ZADODE_KNX_UINTFORMATTER_H
#define ZADODE_KNX_UINTFORMATTER_H

#include "zadode/knx/FieldFormatter.h"

namespace zadode {
namespace knx {

// Four octets, most significant first; 0 after construction.
class UIntFormatter : public FieldFormatter
{
public:
    UIntFormatter() = default;

    unsigned int get() const { return value_; }
    // Marks the field valid itself, as a value set by the caller comes without a read.
    void set(unsigned int value) { value_ = value; markValid(); }

    std::size_t size() const override { return 4; }
    void readImpl(Buffer& buffer) override;
    void writeImpl(Buffer& buffer) override;

private:
    unsigned int value_ = 0;
};

} // namespace knx
} // namespace zadode

#endif
