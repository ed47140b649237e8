#pragma once
// A group address known to the object store, optionally bound to one RF
// sender. The connection number is its identity inside the store.

#include <string>
#include <vector>

namespace zadode {
namespace objectserver {

class GroupAddress
{
public:
    // Draws the next connection number.
    GroupAddress();
    explicit GroupAddress(int connectionNumber);
    GroupAddress(const GroupAddress& other) = default;
    GroupAddress& operator=(const GroupAddress& other);

    int getConnectionNumber() const { return connectionNumber; }
    void setConnectionNumber(int value) { connectionNumber = value; }
    const std::string& getId() const { return id; }
    void setId(const std::string& value) { id = value; }
    int getAddress() const { return address; }
    void setAddress(int value) { address = value; }
    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    // Empty: telegrams from any sender; else the 6-byte serial number the
    // RF information of a received telegram must carry.
    const std::vector<unsigned char>& getSerialNumber() const { return serialNumber; }
    void setSerialNumber(const std::vector<unsigned char>& value) { serialNumber = value; }

    // Process-wide and never reused: the first number is 1. Safe to call from
    // several threads (object servers each have their own lock).
    static int getNextConnectionNumber();

private:
    int connectionNumber;
    std::string id;
    int address = 0;
    std::string name;
    std::vector<unsigned char> serialNumber;
};

} // namespace objectserver
} // namespace zadode
