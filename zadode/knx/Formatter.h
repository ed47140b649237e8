#ifndef ZADODE_KNX_FORMATTER_H
#define ZADODE_KNX_FORMATTER_H

#include "zadode/knx/AbstractFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

// Composite formatter: an ordered list of child formatters, written and read
// one after another, each on the bytes behind the previous one. Bytes after
// the last child are ignored on reading. The list only points to the
// children; the deriving class owns them as members.
//
// Constructed alone it has no children: size 0, an empty payload.
class Formatter : public AbstractFormatter
{
public:
    Formatter() = default;
    ~Formatter() override;

    void addFormatter(AbstractFormatter* formatter);

    std::size_t size() const override;
    // True when every child is valid (a child is invalid once a read stopped
    // before reaching it).
    bool isValid() const override;
    // Resets the children's read state before a read.
    void prepareRead() override;
    void prepareWrite() override;
    void readImpl(Buffer& buffer) override;
    void writeImpl(Buffer& buffer) override;

private:
    std::vector<AbstractFormatter*> formatters_;
};

} // namespace knx
} // namespace zadode

#endif
