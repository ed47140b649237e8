/*
 * Condenses the engine's raw block counts into status reports that go out only when there is
 * something new to tell. The total has to arrive through initVal before setVal can give a
 * percentage; failed devices gather in a map that travels with each report, and setValMax ends the
 * run with a last report and the completion. One mutex guards all of this and stays held during
 * the callbacks, which keeps reports in order but means that a handler must not call back into the
 * same object.
 */
#include "vostrel/UpdaterCallbackObj.h"

#include "zadode/connector/KitLog.h"
#include "zadode/utility/LoggerFormatter.h"

#include <string>
#include <utility>

namespace {
const char* const Logger = "vostrel.UpdaterCallbackObj";

void info(const std::string& text) { ZADODE_KIT_LOG(Logger, Poco::Message::PRIO_INFORMATION, text); }

// One information line: the operation's signature text, the label, the value.
void logValue(const char* signature, const char* label, int value)
{
    info(std::string(signature) + label + std::to_string(value) + "\n");
}
}  // namespace

// lastProgress starts at -1, a value no real progress has, so that the first report of 0 % counts
// as new.
UpdaterCallbackObj::UpdaterCallbackObj(StatusCallback statusCallback, CompletedCallback completedCallback)
    : statusCallback(std::move(statusCallback)),
      completedCallback(std::move(completedCallback)),
      updateStatus(NOT_STARTED),
      numberOfDataBlocks(0),
      currentValue(0),
      lastProgress(-1),
      lastErrorCount(0)
{
}

UpdaterCallbackObj::~UpdaterCallbackObj()
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    info("virtual UpdaterCallbackObj::~UpdaterCallbackObj()");
    deviceErrors.clear();
}

// Integer division drops the fraction: 1 of 3 blocks gives 33. With 30,000,000 of 60,000,000 the
// product is 3,000,000,000, too large for 32 bits, and the result is 50. Nothing is clamped, so
// 210 of 200 gives 105. A total of 0 gives -1, which setVal treats as no progress.
int UpdaterCallbackObj::calculateUpdateStatusProgress(int blocks, int value)
{
    if (blocks == 0)
    {
        ZADODE_KIT_LOG(Logger, Poco::Message::PRIO_ERROR,
                       std::string("int UpdaterCallbackObj::calculateUpdateStatusProgress(int, int)") +
                           " The value of attribute 'numberOfDataBlocks' must not be '0'.\n");
        return -1;
    }
    // In 64 bits, then truncated to 32 as the signed 32-bit product would wrap.
    return static_cast<int>(static_cast<long long>(value) * 100 / blocks);
}

void UpdaterCallbackObj::initVal(int value)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    numberOfDataBlocks = value;
    logValue("virtual void UpdaterCallbackObj::initVal(int)", " Initialise NumberOfDataBlocks = ", value);
}

void UpdaterCallbackObj::setVal(int value)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    updateStatus = RUNNING;
    currentValue = value;
    const int progress = calculateUpdateStatusProgress(numberOfDataBlocks, value);
    info(std::string("virtual void UpdaterCallbackObj::setVal(int)") + "setValue: DataBlocks ( " +
         std::to_string(numberOfDataBlocks) + " / " + std::to_string(value) +
         " , updateStatus = " + std::to_string(static_cast<int>(updateStatus)) +
         " , updateProgress = " + std::to_string(progress) + " %)\n");
    const int errorCount = static_cast<int>(deviceErrors.size());
    // With 200 blocks, value 50 gives 25 and is reported, 51 gives 25 again and is not, and 52
    // gives 26 and is.
    const bool newProgress = progress != -1 && progress != lastProgress;
    // A newly failed device is enough for a report even when the percentage stands still. If no
    // total is known, that report carries -1 as its progress.
    if (!newProgress && errorCount == lastErrorCount)
        return;
    lastProgress = progress;
    lastErrorCount = errorCount;
    statusCallback(progress, RUNNING, deviceErrors);
}

// Reports without comparing, so 100 % goes out again even if setVal has just sent it. The status
// comes before the completion, so the receiver has the final list of failed devices when it learns
// that the run is over.
void UpdaterCallbackObj::setValMax()
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    info(std::string("virtual void UpdaterCallbackObj::setValMax()") +
         " Update process is completed (updateStatus = FINISHED). \n");
    lastProgress = 100;
    updateStatus = FINISHED;
    statusCallback(100, FINISHED, deviceErrors);
    completedCallback();
}

// Like the four methods after it, this only writes a log line; the value does not enter the
// percentage.
void UpdaterCallbackObj::setBlocksForTransmission(int value)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    logValue("virtual void UpdaterCallbackObj::setBlocksForTransmission(int)", " BlocksForTransmission = ", value);
}

void UpdaterCallbackObj::setCurrentBlockNo(int value)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    logValue("virtual void UpdaterCallbackObj::setCurrentBlockNo(int)", " CurrentBlockNo = ", value);
}

void UpdaterCallbackObj::setBlockSize(int value)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    logValue("virtual void UpdaterCallbackObj::setBlockSize(int)", " BlockSize = ", value);
}

void UpdaterCallbackObj::setPageSize(int value)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    logValue("virtual void UpdaterCallbackObj::setPageSize(int)", " PageSize = ", value);
}

void UpdaterCallbackObj::setCurrentPage(int value)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    logValue("virtual void UpdaterCallbackObj::setCurrentPage(int)", " CurrentPage = ", value);
}

// Nothing is sent from here: the device goes out with the next setVal or setValMax.
void UpdaterCallbackObj::setDeviceWithError(zadode::knx::SerialNumber serialNumber)
{
    recordError(serialNumber, DEVICE_ERROR, "setDeviceWithError",
                "virtual void UpdaterCallbackObj::setDeviceWithError(zadode::knx::SerialNumber)", "");
}

void UpdaterCallbackObj::setDeviceOverRepeater(zadode::knx::SerialNumber serialNumber)
{
    recordError(serialNumber, DEVICE_OVER_REPEATER, "setDeviceOverRepeater",
                "virtual void UpdaterCallbackObj::setDeviceOverRepeater(zadode::knx::SerialNumber)",
                ". Device update over repeater is not possible.");
}

// A device that first fails with DEVICE_ERROR and is then named again as DEVICE_OVER_REPEATER
// keeps DEVICE_ERROR. The map does not grow in that case, so setVal sees no new error and sends no
// extra report.
void UpdaterCallbackObj::recordError(zadode::knx::SerialNumber serialNumber, EUpdateErrorCodes code,
                                     const char* operation, const char* signature, const char* suffix)
{
    Poco::FastMutex::ScopedLock lock(callbackMutex);
    info(operation);
    // The first code recorded for a device stays.
    if (!deviceErrors.emplace(serialNumber, code).second)
        return;
    info(std::string(signature) + " Error at device with SerialNumber = 0x" +
         zadode::utility::LoggerFormatter::toHex(serialNumber.toVector()) + suffix + "\n");
}
