/*
 * Keeps one two-octet telegram field as a host integer, with its size fixed whatever the value.
 */
#ifndef ZADODE_KNX_WORDFORMATTER_H
#define ZADODE_KNX_WORDFORMATTER_H

#include "zadode/knx/FieldFormatter.h"

namespace zadode {
namespace knx {

// Two octets, most significant first; 0 after construction.
class WordFormatter : public FieldFormatter
{
public:
    WordFormatter() = default;

    unsigned short get() const { return value_; }
    // Marks the field valid itself, as a value set by the caller comes without a read.
    void set(unsigned short value) { value_ = value; markValid(); }

    std::size_t size() const override { return 2; }
    void readImpl(Buffer& buffer) override;
    void writeImpl(Buffer& buffer) override;

private:
    unsigned short value_ = 0;
};

} // namespace knx
} // namespace zadode

#endif
