#ifndef ZADODE_KNX_GREEDYFORMATTER_H
#define ZADODE_KNX_GREEDYFORMATTER_H

#include "zadode/knx/FieldFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// Every remaining octet (none or more): the last field of a payload.
// Its size is the length of the data it holds; empty after construction.
class GreedyFormatter : public FieldFormatter
{
public:
    GreedyFormatter() = default;

    const std::vector<unsigned char>& get() const { return data_; }
    void set(const std::vector<unsigned char>& data) { data_ = data; markValid(); }

    std::size_t size() const override { return data_.size(); }
    void readImpl(Buffer& buffer) override;
    void writeImpl(Buffer& buffer) override;

private:
    std::vector<unsigned char> data_;
};

} // namespace knx
} // namespace zadode

#endif
