#pragma once
// Collects the lines written to one POCO logger during a test.

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Mutex.h>

#include <string>
#include <utility>
#include <vector>

class CapturingChannel : public Poco::Channel
{
public:
    void log(const Poco::Message& msg) override
    {
        Poco::FastMutex::ScopedLock lock(mutex);
        lines.emplace_back(msg.getPriority(), msg.getText());
    }

    std::vector<std::pair<Poco::Message::Priority, std::string>> take()
    {
        Poco::FastMutex::ScopedLock lock(mutex);
        auto result = std::move(lines);
        lines.clear();
        return result;
    }

private:
    Poco::FastMutex mutex;
    std::vector<std::pair<Poco::Message::Priority, std::string>> lines;
};

class LogCapture
{
public:
    explicit LogCapture(const std::string& loggerName, int level = Poco::Message::PRIO_TRACE)
        : logger(Poco::Logger::get(loggerName)), channel(new CapturingChannel),
          oldChannel(logger.getChannel()), oldLevel(logger.getLevel())
    {
        // The logger shares the channels by reference count: pass the
        // counted pointers, never raw ones, or a reference is stolen.
        logger.setChannel(channel);
        logger.setLevel(level);
    }

    ~LogCapture()
    {
        logger.setChannel(oldChannel);
        logger.setLevel(oldLevel);
    }

    // The lines written since the last call, with their priorities.
    std::vector<std::pair<Poco::Message::Priority, std::string>> take() { return channel->take(); }

    // Only the texts.
    std::vector<std::string> texts()
    {
        std::vector<std::string> result;
        for (auto& line : take())
            result.push_back(line.second);
        return result;
    }

private:
    Poco::Logger& logger;
    Poco::AutoPtr<CapturingChannel> channel;
    Poco::Channel::Ptr oldChannel;
    int oldLevel;
};
