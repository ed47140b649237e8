// Calls addressed to one device by its individual address: the ping of the permanently
// powered devices, the update-stack check and the two device-addressed standby-on forms.
#include "vostrel/DeviceSleepModeControllerJniAdapter.h"

#include "vostrel/DeviceSleepModeControllerSupport.h"
#include "vostrel/StandbyOnFrame.h"
#include "zadode/services/NetworkParameterWriteDevice.h"
#include "zadode/services/PropertyValueRead.h"
#include "zadode/services/PropertyValueWrite.h"
#include "zadode/services/ServicesException.h"

#include <Poco/Exception.h>

using namespace sleepmode;
namespace services = zadode::services;

namespace {

const unsigned char DeviceObjectIndex = 0;
const unsigned char PidObjectType = 1;
const unsigned char PidUpdateFlag = 221;
// Update flag while the update stack runs (the standard firmware holds 55 AA 55 AA).
const std::vector<unsigned char> BootloaderUpdatePattern = {0xAA, 0x55, 0xAA, 0x55};

// Casting the pointer yields null on a mismatch instead of throwing, and accepts derived classes
// too. A missing service port is not among the answer failures.
bool isAnswerFailure(const Poco::Exception& e) {
    return dynamic_cast<const services::ResponseTimeoutException*>(&e) != nullptr ||
           dynamic_cast<const services::DeviceErrorException*>(&e) != nullptr ||
           dynamic_cast<const services::NegativeResponseException*>(&e) != nullptr;
}

// Priority of a failed attempt's line: information for a missing or unfitting answer while
// attempts remain (`lastAttempt` false), error otherwise and for every other failure.
Poco::Message::Priority attemptPriority(const Poco::Exception& e, bool lastAttempt) {
    // With two attempts, a time-out in the first is logged as information and in the second as
    // error.
    if (isAnswerFailure(e) && !lastAttempt) return Poco::Message::PRIO_INFORMATION;
    return Poco::Message::PRIO_ERROR;
}

void logAttempt(const char* signature, const Poco::Exception& e, Poco::Message::Priority prio) {
    ZADODE_KIT_LOG(Logger, prio, std::string(signature) + ": " + e.displayText());
}

}  // namespace

// Returns true at the first read that ends without an exception, after at most four tries; the
// value read is only logged. cycleStopped() can be true only on the thread of a heart-beat cycle,
// so a ping from elsewhere uses up its tries. False covers no answer, failure and stop alike,
// which is why pingUnansweredAgain asks cycleStopped() again before it reports to Java.
bool DeviceSleepModeControllerJniAdapter::pingDevice(unsigned short individualAddress) {
    static const char* const sig = "bool DeviceSleepModeControllerJniAdapter::pingDevice(short unsigned int)";
    try {
        for (int attempt = 1; attempt <= 4 && !cycleStopped(); ++attempt) {
            try {
                // Asked anew in each attempt. Inside a cycle this is the cycle's own port, which
                // endCycles closes to take back a queued request; the member servicePort would not
                // be closed by that.
                const std::shared_ptr<services::ServicePort> here = servicePortHere();
                // Caught by the handler just below, so a missing port costs one attempt and one
                // error line: four of each, unless a stop intervenes, before the ping returns
                // false.
                if (!here) throw Poco::NullPointerException(NoServicePort);
                services::PropertyValueRead service(here);
                service.run(individualAddress, DeviceObjectIndex, PidObjectType, 1, 1);
                SLEEP_LOG(Poco::Message::PRIO_INFORMATION, std::string(sig) + ": " + service.toString());
                return true;
            } catch (const Poco::NullPointerException& e) {
                logAttempt(sig, e, Poco::Message::PRIO_ERROR);
            } catch (const Poco::Exception& e) {
                // Every missing or unfitting answer of a ping is information: the device may be away.
                logAttempt(sig, e, isAnswerFailure(e) ? Poco::Message::PRIO_INFORMATION : Poco::Message::PRIO_ERROR);
            }
        }
    } catch (const std::exception& e) {
        reportStdException("pingDevice", e);
    } catch (...) {
        reportUnexpected("pingDevice");
    }
    return false;
}

// Reads the update flag up to twice and returns true only if length and content match the pattern.
// A successful read of another value, such as 55 AA 55 AA, does not end the loop: the flag is read
// once more. False also stands for a device that never answered. Exceptions other than Poco's pass
// to the caller.
bool DeviceSleepModeControllerJniAdapter::isUpdateStackInExcecution(unsigned short individualAddress) {
    static const char* const sig =
        "bool DeviceSleepModeControllerJniAdapter::isUpdateStackInExcecution(short unsigned int)";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            const std::shared_ptr<services::ServicePort> here = servicePortHere();
            if (!here) throw Poco::NullPointerException(NoServicePort);
            services::PropertyValueRead service(here);
            service.run(individualAddress, DeviceObjectIndex, PidUpdateFlag, 1, 1);
            SLEEP_LOG(Poco::Message::PRIO_INFORMATION, std::string(sig) + ": " + service.toString());
            if (services::PropertyValueRead_Out(service).getData() == BootloaderUpdatePattern) return true;
        } catch (const Poco::NullPointerException& e) {
            logAttempt(sig, e, Poco::Message::PRIO_ERROR);
        } catch (const Poco::Exception& e) {
            logAttempt(sig, e, attemptPriority(e, attempt == 2));
        }
    }
    return false;
}

// An attempt succeeds only when three telegrams in a row go through. A failure at one of them
// makes the next attempt start at telegram 0 again, so if each attempt fails at its third
// telegram, the service runs nine times before false is returned.
bool DeviceSleepModeControllerJniAdapter::sendDeviceStandbyModeOn(unsigned short individualAddress) {
    static const char* const sig = "bool DeviceSleepModeControllerJniAdapter::sendDeviceStandbyModeOn(short unsigned int)";
    const std::vector<unsigned char> value = commandValue({}, CommandStandbyOn);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            const std::shared_ptr<services::ServicePort> here = servicePortHere();
            if (!here) throw Poco::NullPointerException(NoServicePort);
            services::NetworkParameterWriteDevice service(here);
            for (int telegram = 0; telegram < 3; ++telegram) {
                service.run(individualAddress, StandbyObjectType, StandbyPropertyId, value);
                SLEEP_LOG(Poco::Message::PRIO_INFORMATION, std::string(sig) + ": " + service.toString());
            }
            return true;
        } catch (const Poco::NullPointerException& e) {
            logAttempt(sig, e, Poco::Message::PRIO_ERROR);
        } catch (const services::ResponseTimeoutException& e) {
            // Only a time-out is softened here. Unlike with attemptPriority, a device error or
            // negative response is logged as an error from the first attempt on.
            logAttempt(sig, e, attempt < 3 ? Poco::Message::PRIO_INFORMATION : Poco::Message::PRIO_ERROR);
        } catch (const Poco::Exception& e) {
            logAttempt(sig, e, Poco::Message::PRIO_ERROR);
        }
    }
    return false;
}

// Ends with the first write that goes through, in up to three attempts. Each refusal adds up to
// two reads of the update flag, so a call makes at most three writes and six reads.
bool DeviceSleepModeControllerJniAdapter::sendDeviceServiceStandbyModeOn(unsigned short individualAddress,
                                                                         unsigned char objectIndex) {
    static const char* const sig = "bool DeviceSleepModeControllerJniAdapter::sendDeviceServiceStandbyModeOn(short "
                                   "unsigned int, unsigned char)";
    try {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            try {
                const std::shared_ptr<services::ServicePort> here = servicePortHere();
                if (!here) throw Poco::NullPointerException(NoServicePort);
                services::PropertyValueWrite service(here);
                // The parentheses make a vector of one element, the command; braces would make two
                // bytes, 1 and the command.
                service.run(individualAddress, objectIndex, StandbyPropertyId, 1, 1,
                            std::vector<unsigned char>(1, CommandStandbyOn));
                SLEEP_LOG(Poco::Message::PRIO_INFORMATION, std::string(sig) + ": " + service.toString());
                return true;
            } catch (const Poco::NullPointerException& e) {
                logAttempt(sig, e, Poco::Message::PRIO_ERROR);
            } catch (const services::NegativeResponseException& e) {
                // A device running its update stack refuses the write: that counts as done.
                if (isUpdateStackInExcecution(individualAddress)) return true;
                logAttempt(sig, e, attemptPriority(e, attempt == 3));
            } catch (const Poco::Exception& e) {
                logAttempt(sig, e, attemptPriority(e, attempt == 3));
            }
        }
    } catch (const std::exception& e) {
        // Also catches what isUpdateStackInExcecution lets through: an exception thrown inside a
        // handler passes by the handlers beside it.
        reportStdException("sendDeviceServiceStandbyModeOn", e);
    } catch (...) {
        reportUnexpected("sendDeviceServiceStandbyModeOn");
    }
    return false;
}
