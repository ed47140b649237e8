// Logging set-up of the serial-port adapter and the log level from Java.

#include "vostrel/FT12SerialPortJniAdapter.h"

#include "vostrel/AdapterOperation.h"
#include "zadode/connector/KitLog.h"

#include "zadode/utility/LoggerFormatter.h"

#include <Poco/Channel.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>

namespace {
const char* const kFailure = "com/mobek/dravolix/dravolixbox/transformation/StackAdapterServiceFailedException";
const char* const kRootLogger = "";
}  // namespace

int FT12SerialPortJniAdapter::clampLogLevel(int level) {
    return level >= Poco::Message::PRIO_FATAL && level <= Poco::Message::PRIO_TRACE ? level
                                                                                     : Poco::Message::PRIO_ERROR;
}

std::string FT12SerialPortJniAdapter::getLogLevelDescription(int level) {
    switch (level) {
        case Poco::Message::PRIO_FATAL: return "PRIO_FATAL";
        case Poco::Message::PRIO_CRITICAL: return "PRIO_CRITICAL";
        case Poco::Message::PRIO_ERROR: return "PRIO_ERROR";
        case Poco::Message::PRIO_WARNING: return "PRIO_WARNING";
        case Poco::Message::PRIO_NOTICE: return "PRIO_NOTICE";
        case Poco::Message::PRIO_INFORMATION: return "PRIO_INFORMATION";
        case Poco::Message::PRIO_DEBUG: return "PRIO_DEBUG";
        case Poco::Message::PRIO_TRACE: return "PRIO_TRACE";
        default: return "OFF";
    }
}

// Points the process's one log channel at the log file (made at the first
// set-up, reconfigured in place at every later one, never replaced under a
// thread that logs) and sets the level of every logger. The two start lines
// are judged by the level in force before the new one applies. A log file
// that cannot be opened fails here, with the caller.
void FT12SerialPortJniAdapter::setupLogging(int requestedLevel) {
    zadode::utility::LoggerFormatter formatter;
    Poco::Path path(Poco::Path::current());
    path.pushDirectory("log");
    path.setFileName("logfile_knxrfstack.txt");
    formatter.setFormat("%q %Y.%m.%d %H:%M:%S:%i [%s] %t");
    formatter.initRootFileLogger(path.toString());

    Poco::Logger& root = Poco::Logger::root();
    if (root.getLevel() >= Poco::Message::PRIO_INFORMATION) {
        zadode::connector::kitlog::writeOrThrow(kRootLogger, Poco::Message::PRIO_INFORMATION,
                                                "File Logger vostrel started.", __FILE__, __LINE__);
    }
    const int level = clampLogLevel(requestedLevel);
    if (root.getLevel() >= Poco::Message::PRIO_INFORMATION) {
        zadode::connector::kitlog::writeOrThrow(kRootLogger, Poco::Message::PRIO_INFORMATION,
                                                "Log-Level = " + getLogLevelDescription(level), __FILE__, __LINE__);
    }
    root.setLevel(level);
    Poco::Channel::Ptr channel = root.getChannel();
    if (channel) {
        channel->setProperty("rotation", "1 M");
        channel->setProperty("purgeCount", "5");
    }
    // Every logger, also one made before this set-up, writes at the new level.
    Poco::Logger::setLevel(kRootLogger, level);
}

void FT12SerialPortJniAdapter::setLogLevel(JNIEnv* env, jobject, int level) {
    static const char* const kSignature = "void FT12SerialPortJniAdapter::setLogLevel(JNIEnv*, _jobject*, jint)";
    vostrel::runAdapterOperation<void>(*this, env, kSignature, kFailure, [&] {
        requirePort();
        const int clamped = clampLogLevel(level);
        Poco::Logger& root = Poco::Logger::root();
        if (root.getLevel() == clamped) return;
        Poco::Logger::setLevel(kRootLogger, clamped);
        // The level line is the display text of a base exception, without
        // source position; a failing log file reaches Java here.
        const std::string line =
            Poco::Exception("Log-Level = " + getLogLevelDescription(root.getLevel()), 0).displayText();
        if (root.is(Poco::Message::PRIO_ERROR) && root.getChannel()) {
            root.log(Poco::Message(root.name(), line, Poco::Message::PRIO_ERROR));
        }
    });
}
