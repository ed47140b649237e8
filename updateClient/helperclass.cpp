/*
 * Converts between numbers, octet vectors and text for the update engine. The octet readers build
 * on each other: getVecFromResVec cuts a field out of an answer and fills what is missing with
 * zeros, and stdVecToUnsignedShort and stdVecToUnsignedInt then join the octets, most significant
 * first. The hexadecimal printers share _int2hex, and the dumps share dumpValues. Bad input mostly
 * ends in zeros, an empty result or a fixed text instead of an exception.
 */
#include "updateClient/helperclass.h"

#include "updateClient/UpdateLog.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <Poco/String.h>
#include <Poco/Thread.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

bool helperclass::isBigEndian()
{
    // The two octets differ, so the one at the lowest address tells the order: 0x43 on a
    // big-endian host, 0x21 on a little-endian one.
    const unsigned short probe = 0x4321;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 0x43;
}

void helperclass::endian_swap(unsigned short& x)
{
    // Swaps on a little-endian host only, so the same call turns host order into
    // most-significant-first order and back: 0x1234 becomes 0x3412 there and stays as it is on a
    // big-endian host.
    if (!isBigEndian())
        x = static_cast<unsigned short>((x >> 8) | (x << 8));
}

void helperclass::endian_swap(unsigned int& x)
{
    // Each term moves one octet, and the masks drop the neighbours that the shift brings along.
    // 0x11223344 gives 0x11, 0x00330000, 0x00002200 and 0x44000000, together 0x44332211.
    if (!isBigEndian())
        x = (x >> 24) | ((x << 8) & 0x00FF0000U) | ((x >> 8) & 0x0000FF00U) | (x << 24);
}

void helperclass::wait(long milliseconds)
{
    Poco::Thread::sleep(milliseconds);
}

template <typename T> std::string helperclass::_int2hex(T value, bool prefix, unsigned int width)
{
    // The unsigned type of the same width comes first, because widening a negative value directly
    // would fill all 64 bits: short -1 prints as ffff, not as sixteen f digits. The width is only
    // a minimum, so those four digits appear although a short asks for three.
    typedef typename std::make_unsigned<T>::type U;
    const unsigned long long bits = static_cast<U>(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llx", static_cast<int>(width), bits);
    return (prefix ? std::string("0x") : std::string()) + buf;
}

// Width: the type's value bits divided by four.
std::string helperclass::int2hex(short value, bool prefix)
{
    return _int2hex(value, prefix, (sizeof(short) * CHAR_BIT - 1) / 4);
}

std::string helperclass::int2hex(unsigned short value, bool prefix)
{
    return _int2hex(value, prefix, sizeof(unsigned short) * CHAR_BIT / 4);
}

std::string helperclass::int2hex(int value, bool prefix)
{
    return _int2hex(value, prefix, (sizeof(int) * CHAR_BIT - 1) / 4);
}

std::string helperclass::int2hex(unsigned int value, bool prefix)
{
    return _int2hex(value, prefix, sizeof(unsigned int) * CHAR_BIT / 4);
}

std::string helperclass::int2hex(unsigned char value, bool prefix)
{
    // Width 0 means no zero-fill: 0x0A prints as "a" and 0 as "0". In getStrFromVec the blank is
    // therefore what separates the octets, as in "0xa ff ".
    return _int2hex(value, prefix, 0);
}

std::vector<unsigned char> helperclass::getAddr(std::string addrStr, int vecSize)
{
    // A negative size would turn into a huge unsigned one, so anything below 1 gives an empty
    // vector and the loop never runs.
    const std::size_t size = vecSize > 0 ? static_cast<std::size_t>(vecSize) : 0;
    std::vector<unsigned char> result(size, 0);
    const std::string text = Poco::trim(addrStr).substr(0, 49);
    std::size_t taken = 0;
    for (std::size_t i = 0; i < text.size() && taken < 2 * size; ++i) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a plain char above 0x7F can be.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            continue;
        const std::size_t octet = taken / 2;
        // Digits pair up in the order they are taken, whatever stands between them. For two
        // octets, "1A:2" gives 0x10, then 0x1A, skips the colon and starts the second octet as
        // 0x20; three digits are then taken, so that octet is reset and the result is 1A 00.
        if (taken % 2 == 0)
            result[octet] = static_cast<unsigned char>(value << 4);
        else
            result[octet] = static_cast<unsigned char>(result[octet] | value);
        ++taken;
    }
    // An octet without its second digit counts as 0.
    if (taken % 2 == 1)
        result[taken / 2] = 0;
    return result;
}

int helperclass::getIntegerFromString(std::string text)
{
    const std::string t = Poco::trim(text);
    if (t.empty())
        return 0;
    // The base is always passed explicitly, so a leading zero does not mean octal: "010" is 10 and
    // "0x1F" is 31. Reading stops at the first character that does not fit, so "12ab" gives 12.
    const bool hex = t.size() > 1 && (t[1] == 'x' || t[1] == 'X');
    return static_cast<int>(std::strtol(t.c_str(), nullptr, hex ? 16 : 10));
}

std::string helperclass::getStrFromVec(const std::vector<unsigned char>& vec)
{
    if (vec.empty())
        return std::string();
    std::string text = "0x";
    for (unsigned char octet : vec)
        text += int2hex(octet, false) + " ";
    return text;
}

std::string helperclass::getStrFromShortVec(const std::vector<unsigned short>& vec)
{
    if (vec.empty())
        return std::string();
    std::string text = "0x";
    for (unsigned short value : vec)
        text += int2hex(value, false) + " ";
    return text;
}

unsigned short helperclass::stdVecToUnsignedShort(const std::vector<unsigned char>& vec)
{
    unsigned int value = 0;
    // A shorter vector fills the low end: the single octet 0x12 gives 0x0012. Octets after the
    // second are ignored.
    for (std::size_t i = 0; i < vec.size() && i < 2; ++i)
        value = (value << 8) | vec[i];
    return static_cast<unsigned short>(value);
}

unsigned int helperclass::stdVecToUnsignedInt(const std::vector<unsigned char>& vec)
{
    unsigned int value = 0;
    for (std::size_t i = 0; i < vec.size() && i < 4; ++i)
        value = (value << 8) | vec[i];
    return value;
}

std::vector<unsigned char> helperclass::unsignedIntToStdVec(unsigned int value)
{
    // The inverse of stdVecToUnsignedInt for four octets: each cast keeps the low eight bits of
    // its shift, so 0x11223344 becomes 11 22 33 44.
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

std::vector<unsigned char> helperclass::getVecFromResVec(const std::vector<unsigned char>& vec, int start, int numElem)
{
    std::vector<unsigned char> result;
    // Must come before the reserve, where a negative count would become an enormous size and
    // throw.
    if (numElem <= 0)
        return result;
    result.reserve(static_cast<std::size_t>(numElem));
    for (int i = 0; i < numElem; ++i) {
        // Added in 64 bits so that a large start cannot overflow int. A position before the vector
        // reads as 0, just like one past its end.
        const long long pos = static_cast<long long>(start) + i;
        result.push_back(pos >= 0 && pos < static_cast<long long>(vec.size()) ? vec[static_cast<std::size_t>(pos)] : 0);
    }
    return result;
}

unsigned short helperclass::getShortFromResVec(const std::vector<unsigned char>& vec, int start, int numElem)
{
    // The padding keeps a cut-off field at its high end: with only 0x12 left and two octets asked
    // for, the result is 0x1200, while stdVecToUnsignedShort alone would give 0x0012.
    return stdVecToUnsignedShort(getVecFromResVec(vec, start, numElem));
}

unsigned int helperclass::getIntFromResVec(const std::vector<unsigned char>& vec, int start, int numElem)
{
    return stdVecToUnsignedInt(getVecFromResVec(vec, start, numElem));
}

namespace {

template <typename T> std::string dumpValues(const std::vector<T>& vec)
{
    if (vec.empty())
        return "empty vec";
    std::string text;
    char buf[32];
    for (T value : vec) {
        // The casts match what %x and %u expect for either element type. The longest entry,
        // "0xffff(65535) ", fits the buffer easily.
        std::snprintf(buf, sizeof buf, "0x%x(%u) ", static_cast<unsigned int>(value), static_cast<unsigned int>(value));
        text += buf;
    }
    return text;
}

} // namespace

std::string helperclass::dumpUCharVec(std::vector<unsigned char>& vec)
{
    return dumpValues(vec);
}

std::string helperclass::dumpUShortVec(std::vector<unsigned short>& vec)
{
    return dumpValues(vec);
}

std::string helperclass::getCondString(unsigned int cond)
{
    // Sub-types and response indications can share one switch because their codes do not overlap:
    // the sub-types end at 0x44 and the indications start at 0xA6. A new case must keep its value
    // distinct, or the switch does not compile.
    switch (cond) {
    case SUBTYPE_UNDEFINED: return "SUBTYPE_UNDEFINED";
    case UPDATE_SET_UPDATE_ID_REQ: return "SET_UPDATE_ID_REQ";
    case UPDATE_SET_UPDATE_ID_RESP: return "SET_UPDATE_ID_RESP";
    case UPDATE_VERSION_REQ: return "VERSION_REQ";
    case UPDATE_VERSION_RESP: return "VERSION_RESP";
    case UPDATE_VERSION_EVALUATED: return "VERSION_EVALUATED";
    case UPDATE_STACK_TRANS_STD_REQ: return "BOOT_STD_STACK_REQ";
    case UPDATE_STACK_TRANS_STD_RESP: return "BOOT_STD_STACK_RESP";
    case UPDATE_STACK_TRANS_STD_EVALUATED: return "BOOT_STD_STACK_EVAL";
    case UPDATE_STACK_TRANS_UPD_REQ: return "BOOT_UPD_STACK_REQ";
    case UPDATE_STACK_TRANS_UPD_RESP: return "BOOT_UPD_STACK_RESP";
    case UPDATE_STACK_TRANS_UPD_EVALUATED: return "BOOT_UPD_STACK_EVAL";
    case UPDATE_START_REQ: return "UPDATE_START_REQ";
    case UPDATE_START_RESP: return "UPDATE_START_RESP";
    case UPDATE_START_REQ_WITH_ADDR: return "UPDATE_START_REQ_WITH_ADDR";
    case UPDATE_START_EVALUATED: return "UPDATE_START_EVALUATED";
    case UPDATE_BLOCK_DATA: return "BLOCK_DATA";
    case UPDATE_BLOCK_EVALUATED: return "UPDATE_BLOCK_EVALUATED";
    case UPDATE_BLOCK_CHECK_REQ: return "BLOCK_CHECK_REQ";
    case UPDATE_BLOCK_CHECK_RESP: return "BLOCK_CHECK_RESP";
    case UPDATE_WRITE_CMD: return "WRITE_CMD";
    case UPDATE_WRITE_STATUS_REQ: return "WRITE_STATUS_REQ";
    case UPDATE_WRITE_STATUS_RESP: return "WRITE_STATUS_RESP";
    case UPDATE_IMAGE_CHECK_REQ: return "IMAGE_CHECK_REQ";
    case UPDATE_IMAGE_CHECK_RESP: return "IMAGE_CHECK_RESP";
    case UPDATE_IMAGE_CHECK_EVALUATED: return "UPDATE_IMAGE_CHECK_EVAL";
    case UPDATE_WATCHDOG: return "UPDATE_WATCHDOG";
    case UPDATE_RESET_REQ: return "RESET_REQ";
    case UPDATE_UPD_STACK_RUNNING_AFTER_RESET: return "UPD_STACK_RUNNING_AFTER_RESET";
    case UPDATE_UPD_STACK_RUNNING: return "UPD_STACK_RUNNING";
    case UPDATE_STD_STACK_RUNNING_AFTER_RESET: return "STD_STACK_RUNNING_AFTER_RESET";
    case UPDATE_STD_STACK_RUNNING: return "STD_STACK_RUNNING";
    case GET_PAGE_WRITE_STATE_REQ: return "GET PG WR STATE REQ";
    case GET_PAGE_WRITE_STATE_RESP: return "GET PG WR STATE RESP";
    case GET_PAGE_WRITE_STATE_OK: return "GET PG WR STATE OK";
    case GET_PAGE_WRITE_STATE_EVALUATED: return "GET PG WR STATE EVAL";
    case UPDATE_CORRECT_TRANS_ERRS_REQ: return "CORRECT TRANS ERRORS REQ";
    case UPDATE_CORRECT_TRANS_ERRS_RESP: return "CORRECT TRANS ERRORS RESP";
    case UPDATE_CORRECT_TRANS_ERRS_OK: return "CORRECT TRANS ERRORS OK";
    case UPDATE_CORRECT_TRANS_ERRS_EVALUATED: return "CORRECT TRANS ERRORS EVAL";
    case SET_HAL_ADDR_TAB_START_ADDRESS_REQ: return "SET HAL TAB START ADDR REQ";
    case SET_HAL_ADDR_TAB_START_ADDRESS_RESP: return "SET HAL TAB START ADDR RESP";
    case SET_HAL_ADDR_TAB_START_ADDRESS_OK: return "SET HAL TAB START ADDR OK";
    case SET_HAL_ADDR_TAB_START_ADDRESS_EVAL: return "SET HAL TAB START ADDR EVAL";
    case UPDATE_G_FLASH_BUF_IS_NULL: return "UPDATE FLASH BUF IS NULL";
    case UPDATE_MEM_ALLOC_ERR: return "UPDATE MEM ALLOC ERR";
    case TRANS_REQ_STACK_ALREADY_RUNNING: return "REQ_STACK_ALREADY_RUNNING";
    case NUM_BLOCKS_SIZE_EXCEEDED: return "NUM BLOCKS EXC OR ZERO";
    case REQ_ERR_INV_RESP: return "INVALID RESPONSE";
    case REQ_ERR_TIME_OUT: return "RESPONSE TIME OUT";
    case REQ_NO_ERR: return "no error";
    default: return "unknown condition";
    }
}

bool helperclass::fileExists(const char* fName)
{
    if (fName == nullptr)
        return false;
    // The test is a real open, so a file that exists but may not be read counts as absent.
    FILE* file = std::fopen(fName, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

void helperclass::debugLog(const char* fileName, unsigned int lineNumber)
{
    // A null name is logged as empty text, since building a string from a null pointer is
    // undefined.
    UPDATE_LOG_INFO(std::string("DEBUG_UPDATE: ") + (fileName ? fileName : "") + ", Line = " + std::to_string(lineNumber) + "\n");
}
