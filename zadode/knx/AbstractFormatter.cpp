/*
 * Runs both directions through one fixed sequence: the prepare hook, then a Buffer laid over the
 * bytes, then the subclass's readImpl or writeImpl, which moves its fields through that cursor.
 */
#include "zadode/knx/AbstractFormatter.h"

namespace zadode {
namespace knx {

AbstractFormatter::~AbstractFormatter() = default;

void AbstractFormatter::setDefaults() {}
void AbstractFormatter::prepareRead() {}
void AbstractFormatter::prepareWrite() {}

void AbstractFormatter::write(std::vector<unsigned char>& bytes)
{
    prepareWrite();
    // size() is called only after prepareWrite, so a hook may still change values that the length
    // depends on.
    bytes.resize(size());
    Buffer buffer(bytes.data(), bytes.size());
    writeImpl(buffer);
}

void AbstractFormatter::read(const std::vector<unsigned char>& bytes)
{
    read(bytes.data(), bytes.size());
}

void AbstractFormatter::read(const unsigned char* data, std::size_t size)
{
    prepareRead();
    Buffer buffer(data, size);
    readImpl(buffer);
}

} // namespace knx
} // namespace zadode
