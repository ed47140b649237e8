/*
 * Logs how much processor time passes between start() and print(). start() keeps a clock()
 * reading; print() takes the second one through end() and writes the difference, so repeated
 * prints all measure from the same start. Each line opens and closes the file on its own, so no
 * handle is held between calls.
 */
#include "updateClient/CStopTimer.h"

#include <cstdio>
#include <utility>

namespace NStopTimer {

CStopTimer::CStopTimer(std::string _fname, std::string _msg)
    : c_start(0)
    , c_end(0)
    , fname(std::move(_fname))
    , msg(std::move(_msg))
{
}

CStopTimer::~CStopTimer() = default;

void CStopTimer::release()
{
    // The object must come from new, and nobody may touch it after this call.
    delete this;
}

CStopTimer* CStopTimer::p_getInstance()
{
    return this;
}

void CStopTimer::deleteLogFile()
{
    if (!fname.empty())
        std::remove(fname.c_str());
}

void CStopTimer::start()
{
    c_start = std::clock();
    appendLine("[" + timeStamp() + "] " + msg + " timer started\n");
}

void CStopTimer::end()
{
    c_end = std::clock();
}

void CStopTimer::print()
{
    end();
    // clock() counts microseconds of processor time.
    const long seconds = static_cast<long>((c_end - c_start) / 1000000);
    // The division drops the fraction: 2700000 ticks are written as 2 seconds.
    appendLine("[" + timeStamp() + "] " + msg + " time elapsed : " + std::to_string(seconds) + " seconds\n");
}

void CStopTimer::appendLine(const std::string& line)
{
    FILE* file = std::fopen(fname.c_str(), "at");
    if (file == nullptr)
        return;
    std::fputs(line.c_str(), file);
    std::fclose(file);
}

std::string CStopTimer::timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &local);
    return buf;
}

} // namespace NStopTimer
