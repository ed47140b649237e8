#ifndef ZADODE_KNX_ABSTRACTFORMATTER_H
#define ZADODE_KNX_ABSTRACTFORMATTER_H

#include "zadode/knx/Buffer.h"

#include <cstddef>
#include <vector>

namespace zadode {
namespace knx {

// Base of every telegram formatter: a fixed or computed layout of octets
// that can be written into a byte vector and read back from one.
//
// Virtual slots, in this order: the destructors, size, isValid, setDefaults,
// prepareRead, prepareWrite, readImpl, writeImpl. The non-pure ones do
// nothing here. readImpl raises Poco::Exception "Invalid Buffer" when a field
// would read past the end; fields read before it keep their new values.
class AbstractFormatter
{
public:
    AbstractFormatter() = default;
    virtual ~AbstractFormatter();

    virtual std::size_t size() const = 0;
    virtual bool isValid() const = 0;
    virtual void setDefaults();
    virtual void prepareRead();
    virtual void prepareWrite();
    virtual void readImpl(Buffer& buffer) = 0;
    virtual void writeImpl(Buffer& buffer) = 0;

    // prepareWrite, then resizes the vector to size() and writes into it.
    void write(std::vector<unsigned char>& bytes);
    // prepareRead, then parses the bytes.
    void read(const std::vector<unsigned char>& bytes);
    void read(const unsigned char* data, std::size_t size);

protected:
    // Formatters point into each other (a composite keeps pointers to its
    // members), so they are never copied.
    AbstractFormatter(const AbstractFormatter&) = delete;
    AbstractFormatter& operator=(const AbstractFormatter&) = delete;
};

} // namespace knx
} // namespace zadode

#endif
