#include "vostrel/CyclicCallback.h"

#include "vostrel/JniExceptionHelper.h"
#include "zadode/connector/KitLog.h"

#include <unistd.h>

namespace {
const char* const kLogger = "vostrel.CyclicCallback";
}

CyclicCallback::CyclicCallback(std::function<void()> callback_, long intervalSeconds_, std::string name_)
    : callback(std::move(callback_)), intervalSeconds(intervalSeconds_), running(true), name(std::move(name_)) {}

CyclicCallback::~CyclicCallback() {
    running = false;
    callback = nullptr;
}

void CyclicCallback::run() {
    try {
        while (running) {
            if (!callback) {
                running = false;
                break;
            }
            callback();
            const unsigned int pause = intervalSeconds > 0 ? static_cast<unsigned int>(intervalSeconds) : 0u;
            if (pause > 0) {
                // sleep() may return early on a signal; finish the whole pause.
                unsigned int left = pause;
                while (left > 0) left = ::sleep(left);
            }
        }
        if (zadode::connector::kitlog::enabled(kLogger, Poco::Message::PRIO_INFORMATION)) {
            zadode::connector::kitlog::writeOrThrow(
                kLogger, Poco::Message::PRIO_INFORMATION,
                "virtual void CyclicCallback::run(): Excecution finished (" + name + ")!", __FILE__, __LINE__);
        }
    } catch (...) {
        printStackTrace("run", "unexpected exception");
    }
}

void CyclicCallback::stop() {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   "void CyclicCallback::stop(): Stop excecution requested (" + name + ")!");
    running = false;
}
