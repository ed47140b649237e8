#pragma once
// One group object (communication object) of the gateway: configuration,
// the six flags, the current value and its modified mark.

#include <string>
#include <vector>

namespace zadode {
namespace objectserver {

class ComObject
{
public:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = default;
    ComObject& operator=(const ComObject&) = default;

    const std::string& getId() const { return id; }
    void setId(const std::string& value) { id = value; }
    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    const std::string& getText() const { return text; }
    void setText(const std::string& value) { text = value; }
    int getNumber() const { return number; }
    void setNumber(int value) { number = value; }
    const std::string& getFunctionText() const { return functionText; }
    void setFunctionText(const std::string& value) { functionText = value; }
    const std::string& getVisibleDescription() const { return visibleDescription; }
    void setVisibleDescription(const std::string& value) { visibleDescription = value; }
    int getPriority() const { return priority; }
    void setPriority(int value) { priority = value; }
    int getObjectSize() const { return objectSize; }
    void setObjectSize(int value) { objectSize = value; }
    int getReadFlag() const { return readFlag; }
    void setReadFlag(int value) { readFlag = value; }
    int getWriteFlag() const { return writeFlag; }
    void setWriteFlag(int value) { writeFlag = value; }
    int getCommunicationFlag() const { return communicationFlag; }
    void setCommunicationFlag(int value) { communicationFlag = value; }
    int getTransmitFlag() const { return transmitFlag; }
    void setTransmitFlag(int value) { transmitFlag = value; }
    int getUpdateFlag() const { return updateFlag; }
    void setUpdateFlag(int value) { updateFlag = value; }
    int getReadOnInitFlag() const { return readOnInitFlag; }
    void setReadOnInitFlag(int value) { readOnInitFlag = value; }
    const std::string& getDatapointType() const { return datapointType; }
    void setDatapointType(const std::string& value) { datapointType = value; }
    long long getLastUpdate() const { return lastUpdate; }
    void setLastUpdate(long long value) { lastUpdate = value; }

    const std::vector<unsigned char>& getData() const { return data; }

    // Checks the value against the size code and stores it (values of up to
    // seven bits are masked to their size). Returns whether the stored value
    // changed; raises ComObjectDataFormatException when the length does not
    // fit the size code.
    bool setData(const std::vector<unsigned char>& value);

    // Stores the bytes unchecked and sets the modified mark.
    void setRawData(const std::vector<unsigned char>& value);

    bool isDataModified() const { return dataModified; }
    void resetDataModified() { dataModified = false; }

    // Value length in bytes for a size code, or -1 for a code without one
    // (LegacyVarData and unknown codes take no value at all).
    static int valueLength(int sizeCode);

private:
    std::string id;
    std::string name;
    std::string text;
    int number = 0;
    std::string functionText;
    std::string visibleDescription;
    int priority = 0;
    int objectSize = 0;
    int readFlag = 0;
    int writeFlag = 0;
    int communicationFlag = 0;
    int transmitFlag = 0;
    int updateFlag = 0;
    int readOnInitFlag = 0;
    std::string datapointType;
    std::vector<unsigned char> data;
    bool dataModified = false;
    long long lastUpdate = 0;  // seconds since 1970-01-01 UTC, 0 = never
};

// True when the flag is set (non-zero); every flag test goes through it.
bool isCommunicationFlagEnabled(int flag);

// "Enabled" or "Disabled".
std::string formatCommunicationFlag(int flag);

// The last update in local time with a POCO date-time pattern; empty when
// the object was never updated, the plain number of seconds when the value
// lies outside the range a calendar date can show.
std::string formatLastUpdate(const ComObject& object, const std::string& format);

// Multi-line dump of every field, one "Label: value" line each.
std::string toString(const ComObject& object);

} // namespace objectserver
} // namespace zadode
