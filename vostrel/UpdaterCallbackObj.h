#pragma once

// The update engine's progress listener on the bridge's side. The engine calls
// it on its update thread; it turns blocks sent into a percentage, records
// the first error code per device and hands a report to `statusCallback`
// only when the percentage or the number of failed devices changed. The end
// of the run always reports 100 % with every failed device, then calls
// `completedCallback`. It knows nothing of Java.
//
// Every operation holds `callbackMutex` through the callbacks it makes; the
// owner deletes the object only after the update thread has ended.

#include "updateClient/ITUpdaterObj.h"
#include "vostrel/UpdateStatusTypes.h"

#include <Poco/Mutex.h>

#include <functional>

class UpdaterCallbackObj : public ITUpdaterObj {
public:
    typedef std::function<void(int, EUpdateStatus, DeviceErrorMap)> StatusCallback;
    typedef std::function<void()> CompletedCallback;

    UpdaterCallbackObj(StatusCallback statusCallback, CompletedCallback completedCallback);
    ~UpdaterCallbackObj() override;

    void initVal(int value) override;
    void setVal(int value) override;
    void setValMax() override;
    void setBlocksForTransmission(int value) override;
    void setCurrentBlockNo(int value) override;
    void setBlockSize(int value) override;
    void setPageSize(int value) override;
    void setCurrentPage(int value) override;
    void setDeviceWithError(zadode::knx::SerialNumber serialNumber) override;
    void setDeviceOverRepeater(zadode::knx::SerialNumber serialNumber) override;

    // value * 100 / numberOfDataBlocks, truncated and not clamped; -1 (with an
    // error line) without blocks.
    int calculateUpdateStatusProgress(int numberOfDataBlocks, int value);

private:
    void recordError(zadode::knx::SerialNumber serialNumber, EUpdateErrorCodes code, const char* operation,
                     const char* signature, const char* suffix);

    StatusCallback statusCallback;
    CompletedCallback completedCallback;
    EUpdateStatus updateStatus;
    int numberOfDataBlocks;
    int currentValue;
    DeviceErrorMap deviceErrors;
    int lastProgress;
    int lastErrorCount;
    Poco::FastMutex callbackMutex;
};
