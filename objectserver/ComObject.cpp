/*
 * Checks a group object's value against its size code, stores it, and renders the object as text.
 * setData takes the expected length from valueLength, compares the new value with the stored bytes
 * and sets the modified mark only on a change; the mark then stays until resetDataModified clears
 * it. The text functions work through the getters and leave the object as it was.
 */
#include "objectserver/ComObject.h"

#include "objectserver/ObjectServerException.h"

#include "zadode/knx/ObjectSize.h"
#include "zadode/utility/LoggerFormatter.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Timestamp.h>

namespace zadode {
namespace objectserver {

namespace {

const int LastBitSizeCode = 6;    // "7 Bit": the last code masked to its bits
const int OneByteSizeCode = 7;    // "1 Byte"
const int TwelveBytesSizeCode = 18;
const int FourteenBytesSizeCode = 19;

// Seconds of 0001-01-02 and 9998-12-31 UTC: a day inside the calendar range
// of POCO's date types on each side, so the shift to local time stays valid.
const long long EarliestFormattableSeconds = -62135596800LL + 86400;
const long long LatestFormattableSeconds = 253402300799LL - 86400;

} // namespace

int ComObject::valueLength(int sizeCode)
{
    if (sizeCode < 0)
        return -1;
    if (sizeCode <= OneByteSizeCode)
        return 1;
    // From code 8 on the length grows by one byte per code: 8 gives 2 bytes, 18 gives 12.
    if (sizeCode <= TwelveBytesSizeCode)
        return sizeCode - 6;
    if (sizeCode == FourteenBytesSizeCode)
        return 14;  // there is no 13-byte size
    return -1;
}

bool ComObject::setData(const std::vector<unsigned char>& value)
{
    const int length = valueLength(objectSize);
    // The -1 of an unsupported code must be caught before the cast, which would turn it into a
    // huge length. The throw comes before anything is stored, so the old value and mark survive.
    if (length < 0 || value.empty() || value.size() != static_cast<std::size_t>(length))
        throw ComObjectDataFormatException("ComObject Data Size mismatch", ComObjectDataFormatCode);

    if (objectSize <= LastBitSizeCode)
    {
        // A code below 7 stands for code + 1 bits: code 3 gives (1 << 4) - 1 = 0x0F, so an input
        // of 0xF5 is stored as 0x05.
        const unsigned char mask = static_cast<unsigned char>((1u << (objectSize + 1)) - 1u);
        const unsigned char masked = static_cast<unsigned char>(value[0] & mask);
        // Comparing after the masking makes input that differs only in the cut-off bits count as
        // unchanged. The size test keeps data[0] from being read while no value is stored.
        if (data.size() == 1 && data[0] == masked)
            return false;
        data.assign(1, masked);
    }
    else
    {
        if (data == value)
            return false;
        data = value;
    }
    dataModified = true;
    return true;
}

void ComObject::setRawData(const std::vector<unsigned char>& value)
{
    data = value;
    // Unlike setData, this sets the mark even when the bytes are the same as before.
    dataModified = true;
}

bool isCommunicationFlagEnabled(int flag)
{
    return flag != 0;
}

std::string formatCommunicationFlag(int flag)
{
    return isCommunicationFlagEnabled(flag) ? "Enabled" : "Disabled";
}

std::string formatLastUpdate(const ComObject& object, const std::string& format)
{
    const long long seconds = object.getLastUpdate();
    if (seconds == 0)
        return std::string();
    // Must come before the multiplication below: within these limits the microsecond count stays
    // under about 2.6e17 and fits 64 bits.
    if (seconds < EarliestFormattableSeconds || seconds > LatestFormattableSeconds)
        return std::to_string(seconds);
    try
    {
        const Poco::Timestamp stamp(static_cast<Poco::Timestamp::TimeVal>(seconds) * Poco::Timestamp::resolution());
        const Poco::LocalDateTime local{Poco::DateTime(stamp)};
        return Poco::DateTimeFormatter::format(local, format);
    }
    catch (const Poco::Exception&)
    {
        // The system could not tell the local time of that moment.
        return std::to_string(seconds);
    }
}

std::string toString(const ComObject& object)
{
    std::string text;
    text += "Id: " + object.getId() + "\n";
    text += "Name: " + object.getName() + "\n";
    text += "Text: " + object.getText() + "\n";
    text += "Number: " + std::to_string(object.getNumber()) + "\n";
    text += "FunctionText: " + object.getFunctionText() + "\n";
    text += "VisibleDescription: " + object.getVisibleDescription() + "\n";
    text += "Priority: " + std::to_string(object.getPriority()) + "\n";
    text += "ObjectSize: " + knx::ObjectSize::toString(object.getObjectSize()) + "\n";
    text += "ReadFlag: " + formatCommunicationFlag(object.getReadFlag()) + "\n";
    text += "WriteFlag: " + formatCommunicationFlag(object.getWriteFlag()) + "\n";
    text += "CommunicationFlag: " + formatCommunicationFlag(object.getCommunicationFlag()) + "\n";
    text += "TransmitFlag: " + formatCommunicationFlag(object.getTransmitFlag()) + "\n";
    text += "UpdateFlag: " + formatCommunicationFlag(object.getUpdateFlag()) + "\n";
    text += "ReadOnInitFlag: " + formatCommunicationFlag(object.getReadOnInitFlag()) + "\n";
    text += "DatapointType: " + object.getDatapointType() + "\n";
    text += "Data: " + utility::LoggerFormatter::toHex(object.getData()) + "\n";
    // This pattern shows the time of day without the date.
    text += "LastUpdate: " + formatLastUpdate(object, "%H:%M:%S") + "\n";
    return text;
}

} // namespace objectserver
} // namespace zadode
