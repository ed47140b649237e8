#pragma once
// The update engine: one object per update process. It owns its device
// list (copies of the records it was given), holds the shared serial port
// and the RF domain address, draws the process's Update ID and runs the
// whole update on a thread of its own (run()). How a client drives it is
// written at the top of ICUpdate.h.
//
// Threads: the client's thread configures, starts, cancels and deletes;
// the update thread runs run() and everything it calls, the listener and
// the telegram service's call back into setDeviceParams included. While a
// run is active, the device list, the selector and the transfer state
// belong to the update thread: addDevice and updateImage refuse then.

#include "updateClient/CDevice.h"
#include "updateClient/ICUpdate.h"

#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zadode {
namespace services {
class ServicePort;
}
} // namespace zadode

#define MAX_TRIALS_SEND 3
#define NUM_UPDATE_DEVICES 8
#define TRANSMISSION_ERROR_RETRIES 10

class CUpdate : public ICUpdate, public Poco::Runnable {
public:
    // The run's fixed pauses and the polling period, in milliseconds. Tests
    // that do not look at the pacing shorten them; Java cannot reach this.
    struct Pauses {
        long afterStart = 6000;      // after the switch to the update stack, each test start, each area start
        long afterTest = 2000;       // after the test image check and the test correction
        long standardRetry = 6000;   // between tries of the switch back to the standard stack
        long stackPoll = 1000;       // between polls of the running stack (PID 221)
    };
    static void setPauses(const Pauses& pauses);
    static Pauses getPauses();

    CUpdate();
    explicit CUpdate(int _trialTimeOutMS);
    CUpdate(std::shared_ptr<zadode::access::FT12_SerialPort> _serialPort, zadode::knx::SixByteArray _domainAddress,
        int _trialTimeOutMS);

    // --- ICUpdate
    void release() override;
    bool addDevice(CDevice* device) override;
    int getNumDevices() override;
    void dumpDevices() override;
    void deleteDevices() override;
    bool setUpdateIDs() override;
    bool serialPortIsOpen() override;
    bool getVersionRequest() override;
    bool setTransUpdateStack() override;
    bool setTransStandardStack(CDevice* device) override;
    bool resetStack() override;
    bool updateStartREQ(srec::ICSpeicherBereich* p_Bereich) override;
    bool transmitImage() override;
    bool correctTransmissionErrors(unsigned int _device) override;
    bool imageCheckREQ(int _updateId) override;
    bool getPageTransStateREQ(int _updateId) override;
    void dump() override;
    void setDeviceParams(CDevice* _device) override;
    void setSerialPort(std::shared_ptr<zadode::access::FT12_SerialPort> _serialPort) override;
    void setDomainAddress(RfDomainAddress _domainAddress) override;
    void setUpdateID() override;
    void setTrialTimeOutMS(int _trialTimeOutMS) override;
    bool updateImage(std::string _imageName) override;
    void setUpdateObject(ITUpdaterObj* _updaterObj) override;
    unsigned char getDeviceBitMask() override;
    p_ICDeviceType getDevice(int num) override;
    unsigned int getUpdateID() override;
    RfDomainAddress getDomainAddress() override;
    int getTrialTimeOutMS() override;
    unsigned short getNumBlocksTrans() override;
    unsigned short getCurrentBlockTransNo() override;
    unsigned int getBlocksWithTransmissionErrorsSize() override;

    // Joins a run still active (after setting the cancel flag), frees the
    // Update ID base and lets go of the port's lazy confirmation (the last
    // process on the port gives it its setting back). Never on the update thread.
    virtual ~CUpdate();
    // The update thread's body.
    void run() override;

    // Sets the cancel flag and waits up to 10000 ms for the run to end;
    // Poco::TimeoutException when it has not (the engine keeps the thread).
    // On the update thread itself only the flag is set.
    //
    // The run looks at the flag before each step and each try of an exchange,
    // and every pause of the run wakes at once on it, so a cancel ends the run
    // after the exchange under way; a request of it still queued for the
    // port's transmit thread is taken back, never sent, so the thread's pause
    // does not hold the cancel up (a listener call that blocks can still
    // outlast the wait). A cancelled run leaves the devices where they are
    // and reports nothing more, setValMax included.
    void cancel();
    // Sets the cancel flag, wakes a pause under way and cancels the exchanges
    // under way (a request still queued for the port's transmit thread is
    // taken back and never sent); the run stops at its next check, nobody
    // waits for it.
    void requestCancel();
    // True from updateImage until the run has returned.
    bool isRunning() const;
    // Waits up to the given time for a run to return, without stopping it (the
    // completion is reported from inside the run, just before it returns).
    // False when the run goes on, and at once on the update thread itself.
    bool waitForRunEnd(long milliseconds);

    void setDeviceBitMask();
    bool testUpdateStartREQ(unsigned int _deviceNo);
    bool testCorrectTransmissionErrors(unsigned int _device);

private:
    CUpdate(const CUpdate&) = delete;
    CUpdate& operator=(const CUpdate&) = delete;

    bool send(unsigned int _subType, int _trialTimeOutMS, unsigned int updID, std::vector<unsigned char>& data);
    bool sendRequest(unsigned int _subType, unsigned int _updateID);
    bool sendRequest(unsigned int _subType);
    bool propValWrite(std::vector<unsigned char>& data, unsigned char propID, unsigned short individualAddress,
        unsigned char objIdx, unsigned char numOfElem, unsigned short startIdx);
    bool propValRead(unsigned int& retVal, unsigned char propID, unsigned short individualAddress,
        unsigned char objIdx, unsigned char numOfElem, unsigned short startIdx);
    bool waitForStackAfterReboot(CDevice* device);
    bool waitForStackAfterReboot();
    unsigned char getDeviceNo(CDevice* _device);
    bool processDevice(CDevice* device);
    unsigned int getCurrentPage();
    void logGivingUp(const char* prefix, CDevice& device);
    // The individual addresses of the listed devices whose bit the Update
    // ID's selector octet has: the only senders whose answers count.
    std::vector<unsigned short> addressedDevices(unsigned int updID);
    // Waits the given time unless the run is cancelled meanwhile; false when
    // cancelled (at once when the flag is set already).
    bool pause(long milliseconds);

    // The service port of one exchange, known to requestCancel while it is
    // in use: a cancel closes and cancels it, so its request, when still
    // queued, is taken back and a response wait ends. Made after the cancel,
    // it is closed from the start.
    class ExchangePort {
    public:
        explicit ExchangePort(CUpdate& engine);
        ~ExchangePort();
        ExchangePort(const ExchangePort&) = delete;
        ExchangePort& operator=(const ExchangePort&) = delete;
        const std::shared_ptr<zadode::services::ServicePort>& get() const { return port; }

    private:
        CUpdate& engine;
        std::shared_ptr<zadode::services::ServicePort> port;
    };

    // The run's steps (run()).
    void resetRunState();
    void runSequence();
    // False, without a report, when the run was cancelled.
    bool dropOutAfterTest(std::size_t k);
    bool anyDeviceAvailable();
    void reportUnfinishedAsFailed();
    void reportDeviceWithError(std::size_t k);
    void reportValMax();

    std::string imageName;
    Poco::Thread* thread;
    std::atomic<bool> cancelThread;
    // The run's pauses wait on this condition; requestCancel signals it.
    std::mutex pauseMutex;
    std::condition_variable pauseCv;
    // The service ports of the exchanges under way (guarded by pauseMutex).
    std::vector<std::shared_ptr<zadode::services::ServicePort>> exchangePorts;
    static std::atomic<int> trialTimeOutMS;
    std::vector<CDevice> devices;
    RfDomainAddress domainAddress;
    bool domainAddressSet;
    std::shared_ptr<zadode::access::FT12_SerialPort> serialPort;
    unsigned int updateID;
    unsigned char deviceBitMask;
    bool lazyConfirm_sav;
    unsigned int subType;
    unsigned short numBlocksTrans;
    unsigned int addrFirstBlock;
    unsigned int offset;
    unsigned int currentBlockTransNo;
    unsigned int currentBlocksToTransmit;
    unsigned int maxBlocksToTransmit;
    srec::ICSpeicherBereich* Bereich;
    std::vector<unsigned char> transBlockBuffer;
    ITUpdaterObj* updaterObj;
    std::atomic<bool> running;
    // Per run: devices already reported to the listener or finished, and
    // whether setValMax went out.
    std::vector<bool> settled;
    bool valMaxReported;
};
