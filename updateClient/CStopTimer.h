#pragma once
// A diagnostic stop-watch that appends time-stamped lines to a text file
// ("[DD.MM.YYYY HH:MM:SS] msg ..."). Processor time, whole seconds. No
// lock; a line that cannot be written is dropped.

#include <ctime>
#include <string>

namespace NStopTimer {

class CStopTimer;

class ICStopTimer {
public:
    virtual void release() = 0;
    virtual CStopTimer* p_getInstance() = 0;
    virtual void deleteLogFile() = 0;
    virtual void start() = 0;
    virtual void end() = 0;
    virtual void print() = 0;

protected:
    ~ICStopTimer() = default;
};

class CStopTimer : public ICStopTimer {
public:
    CStopTimer(std::string _fname, std::string _msg);
    virtual ~CStopTimer();

    void release() override;
    CStopTimer* p_getInstance() override;
    // Removes the file when a name is set.
    void deleteLogFile() override;
    // Takes the start reading and writes "[time] msg timer started".
    void start() override;
    void end() override;
    // end(), then "[time] msg time elapsed : N seconds".
    void print() override;

private:
    void appendLine(const std::string& line);
    static std::string timeStamp();

    std::clock_t c_start;
    std::clock_t c_end;
    std::string fname;
    std::string msg;
};

} // namespace NStopTimer
