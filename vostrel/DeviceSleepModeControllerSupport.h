#pragma once

// Texts and report helpers shared by the sources of DeviceSleepModeControllerJniAdapter.

#include "zadode/connector/KitLog.h"

#include <exception>
#include <string>

namespace sleepmode {

extern const char* const Logger;           // "vostrel.DeviceSleepModeControllerJniAdapter"
extern const char* const FailedException;  // the proxy family's failure class
extern const char* const NoSerialPort;     // "Keine gültige FT12SerialPort-Instanz vorhanden."
extern const char* const NoServicePort;    // "Keine gültige ServicePort-Instanz vorhanden."
extern const char* const NoJniHelper;      // "Keine gültige JniHelperFunctions-Instanz vorhanden."

// Interface object type and property of the maker's standby and heart-beat commands.
const unsigned short StandbyObjectType = 50001;
const unsigned char StandbyPropertyId = 72;

// Error report on standard error for a caught exception of the standard family: the place,
// then the exception's run-time type name, ", message = " and its text.
void reportStdException(const char* place, const std::exception& e) noexcept;
// The same for any other exception: "unexpected exception".
void reportUnexpected(const char* place) noexcept;

// Runs `body`; an exception of any kind is reported under `place` and swallowed. Returns
// whether the body ran to its end.
template <typename Body>
bool reportingFailures(const char* place, Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        reportStdException(place, e);
    } catch (...) {
        reportUnexpected(place);
    }
    return false;
}

}  // namespace sleepmode

#define SLEEP_LOG(priority, text) ZADODE_KIT_LOG(::sleepmode::Logger, (priority), (text))
