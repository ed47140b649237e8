#pragma once
// Static conversions of the update engine between numbers, octet vectors
// and text, condition names for log lines, a file test and a sleep. No
// state: every operation may run on any thread.

#include <string>
#include <vector>

class helperclass {
public:
    static bool isBigEndian();
    static void endian_swap(unsigned short& x);
    static void endian_swap(unsigned int& x);
    // Sleeps the calling thread.
    static void wait(long milliseconds);

    // Lower-case hexadecimal, zero-filled to the type's value bits / 4 digits
    // (short 3, unsigned short 4, int 7, unsigned int 8, unsigned char none);
    // negative values print as the unsigned value of the same width.
    static std::string int2hex(short value, bool prefix);
    static std::string int2hex(unsigned short value, bool prefix);
    static std::string int2hex(int value, bool prefix);
    static std::string int2hex(unsigned int value, bool prefix);
    static std::string int2hex(unsigned char value, bool prefix);

    // vecSize octets from the hexadecimal digit pairs of the text (other
    // characters skipped, at most 49 looked at); missing pairs give 0.
    static std::vector<unsigned char> getAddr(std::string addrStr, int vecSize);
    // Hexadecimal when the second character is 'x' or 'X', else decimal; 0 when unreadable.
    static int getIntegerFromString(std::string text);
    // "0x" and each octet (int2hex without prefix) followed by a blank; "" for none.
    static std::string getStrFromVec(const std::vector<unsigned char>& vec);
    static std::string getStrFromShortVec(const std::vector<unsigned short>& vec);

    // The first 2 (4) octets, most significant first.
    static unsigned short stdVecToUnsignedShort(const std::vector<unsigned char>& vec);
    static unsigned int stdVecToUnsignedInt(const std::vector<unsigned char>& vec);
    static std::vector<unsigned char> unsignedIntToStdVec(unsigned int value);

    // numElem octets of vec from start on; positions past its end give 0.
    static std::vector<unsigned char> getVecFromResVec(const std::vector<unsigned char>& vec, int start, int numElem);
    static unsigned short getShortFromResVec(const std::vector<unsigned char>& vec, int start, int numElem);
    static unsigned int getIntFromResVec(const std::vector<unsigned char>& vec, int start, int numElem);

    // "0xa(10) 0xff(255) " style; "empty vec" for none.
    static std::string dumpUCharVec(std::vector<unsigned char>& vec);
    static std::string dumpUShortVec(std::vector<unsigned short>& vec);

    // Name of a sub-type or response indication; "unknown condition" otherwise.
    static std::string getCondString(unsigned int cond);

    // True when the file opens for reading ("rb").
    static bool fileExists(const char* fName);
    static void debugLog(const char* fileName, unsigned int lineNumber);

private:
    template <typename T> static std::string _int2hex(T value, bool prefix, unsigned int width);
};
