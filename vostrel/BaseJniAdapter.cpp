/*
 * Builds the text of log lines and exception messages that the adapters share.
 */
#include "vostrel/BaseJniAdapter.h"

#include <cstdio>

BaseJniAdapter::~BaseJniAdapter() = default;

std::string BaseJniAdapter::createLogMessageString(std::string a, std::string b) {
    return a + ": " + b;
}

std::string BaseJniAdapter::createExceptionMessageStringWithErrorCode(std::string a, std::string b, int code) {
    // Eight digits and the terminator fit: -1 gives ffffffff.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned int>(code));
    return a + ": " + b + " ErrorCode (0x" + hex + ")\n";
}
