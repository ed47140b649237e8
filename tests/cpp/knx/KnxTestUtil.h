/*
 * Converts between hex text and octets for test expectations, and checks that a call throws a
 * Poco::Exception with one exact message and code. An exception of another kind passes through to
 * the test framework.
 */
#ifndef TESTS_KNX_KNXTESTUTIL_H
#define TESTS_KNX_KNXTESTUTIL_H

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace knxtest {

typedef std::vector<unsigned char> Bytes;

// "11 00 9C" -> {0x11, 0x00, 0x9C}; blanks are ignored.
inline Bytes hex(const std::string& text)
{
    Bytes out;
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    // An odd last digit is dropped, so "123" gives only 0x12.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string toHex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", bytes[i]);
        out += buf;
    }
    return out;
}

// Runs f and expects the kit's short-buffer failure.
template <class F> void expectInvalidBuffer(F f)
{
    try {
        f();
        // Without this line a call that throws nothing would pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const Poco::Exception& e) {
        EXPECT_EQ("Invalid Buffer", e.message());
        EXPECT_EQ(0, e.code());
    }
}

} // namespace knxtest

#endif
