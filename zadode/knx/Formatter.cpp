/*
 * Forwards each operation to the registered children in the order they were added, so that order
 * alone fixes the payload layout.
 */
#include "zadode/knx/Formatter.h"

namespace zadode {
namespace knx {

Formatter::~Formatter() = default;

void Formatter::addFormatter(AbstractFormatter* formatter)
{
    // A null pointer is dropped here, so the loops below can dereference without a check.
    if (formatter != nullptr)
        formatters_.push_back(formatter);
}

std::size_t Formatter::size() const
{
    std::size_t total = 0;
    // Summed anew on each call, because a greedy child changes size with its data.
    for (const AbstractFormatter* f : formatters_)
        total += f->size();
    return total;
}

bool Formatter::isValid() const
{
    for (const AbstractFormatter* f : formatters_)
        if (!f->isValid())
            return false;
    // Also reached with no children: an empty payload is valid.
    return true;
}

void Formatter::prepareRead()
{
    for (AbstractFormatter* f : formatters_)
        f->prepareRead();
}

void Formatter::prepareWrite()
{
    for (AbstractFormatter* f : formatters_)
        f->prepareWrite();
}

void Formatter::readImpl(Buffer& buffer)
{
    for (AbstractFormatter* f : formatters_)
        f->readImpl(buffer);
}

void Formatter::writeImpl(Buffer& buffer)
{
    for (AbstractFormatter* f : formatters_)
        f->writeImpl(buffer);
}

} // namespace knx
} // namespace zadode
