#ifndef ZADODE_KNX_FIELDFORMATTER_H
#define ZADODE_KNX_FIELDFORMATTER_H

#include "zadode/knx/AbstractFormatter.h"

namespace zadode {
namespace knx {

// Common read state of the single-field formatters: valid after construction
// or a set, invalid from prepareRead until the field has been read in full.
class FieldFormatter : public AbstractFormatter
{
public:
    bool isValid() const override { return valid_; }
    void prepareRead() override { valid_ = false; }

protected:
    FieldFormatter() = default;
    void markValid() { valid_ = true; }

private:
    bool valid_ = true;
};

} // namespace knx
} // namespace zadode

#endif
