// Construction, configuration, queries and the update thread of the engine.
#include "updateClient/CUpdate.h"

#include "updateClient/CSrecords.h"
#include "updateClient/ITUpdaterObj.h"
#include "updateClient/LazyConfirmUsers.h"
#include "updateClient/UpdateIdBases.h"
#include "updateClient/UpdateLog.h"
#include "updateClient/helperclass.h"
#include "updateClient/include/update/m_update_definitions.h"
#include "zadode/access/FT12_SerialPort.h"

#include <Poco/Exception.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <memory>

// Static, so the value is shared: setting it through one engine, its constructors included,
// changes it for every engine in the program.
std::atomic<int> CUpdate::trialTimeOutMS(200);

namespace {

std::atomic<long> pauseAfterStart(6000);
std::atomic<long> pauseAfterTest(2000);
std::atomic<long> pauseStandardRetry(6000);
std::atomic<long> pauseStackPoll(1000);

const long CancelJoinLimit = 10000; // milliseconds

} // namespace

void CUpdate::setPauses(const Pauses& pauses)
{
    // Four separate atomics, not one locked set: a thread reading meanwhile may see a mix of old
    // and new values. The run calls getPauses() anew before its pauses, so a change also reaches a
    // run already under way, from its next pause on.
    pauseAfterStart = pauses.afterStart;
    pauseAfterTest = pauses.afterTest;
    pauseStandardRetry = pauses.standardRetry;
    pauseStackPoll = pauses.stackPoll;
}

CUpdate::Pauses CUpdate::getPauses()
{
    Pauses p;
    p.afterStart = pauseAfterStart;
    p.afterTest = pauseAfterTest;
    p.standardRetry = pauseStandardRetry;
    p.stackPoll = pauseStackPoll;
    return p;
}

CUpdate::CUpdate()
    : thread(nullptr)
    , cancelThread(false)
    , domainAddressSet(false)
    , updateID(0)
    , deviceBitMask(0)
    , lazyConfirm_sav(false)
    , subType(SUBTYPE_UNDEFINED)
    , numBlocksTrans(0)
    , addrFirstBlock(0)
    , offset(0)
    , currentBlockTransNo(0)
    , currentBlocksToTransmit(0)
    , maxBlocksToTransmit(0)
    , Bereich(nullptr)
    , updaterObj(nullptr)
    , running(false)
    , valMaxReported(false)
{
    setUpdateID();
    transBlockBuffer.reserve(TRANS_BUFFER_SZ);
}

CUpdate::CUpdate(int _trialTimeOutMS)
    : CUpdate()
{
    // The delegated constructor has finished by now, so the object counts as constructed: if this
    // body throws, the destructor still runs. The same holds for the constructor below, where a
    // port already taken is then given back.
    setTrialTimeOutMS(_trialTimeOutMS);
}

CUpdate::CUpdate(std::shared_ptr<zadode::access::FT12_SerialPort> _serialPort,
    zadode::knx::SixByteArray _domainAddress, int _trialTimeOutMS)
    : CUpdate()
{
    setSerialPort(_serialPort);
    setUpdateID();
    setTrialTimeOutMS(_trialTimeOutMS);
    setDomainAddress(_domainAddress);
}

CUpdate::~CUpdate()
{
    // The run works on this object and its port, so the thread has to end before anything is given
    // back. Unlike in cancel(), the join has no time limit. Exceptions are swallowed because one
    // leaving a destructor would terminate the program.
    if (thread != nullptr) {
        requestCancel();
        try {
            thread->join();
        } catch (...) {
        }
        delete thread;
        thread = nullptr;
    }
    if (serialPort) {
        try {
            LazyConfirmUsers::giveBack(serialPort);
        } catch (...) {
        }
    }
}

void CUpdate::release()
{
    delete this;
}

// --- configuration ------------------------------------------------------------

void CUpdate::setSerialPort(std::shared_ptr<zadode::access::FT12_SerialPort> _serialPort)
{
    // The old port is given back before the new one is taken, so each take has its matching
    // giveBack; the destructor does the last one. A null pointer just detaches the engine from its
    // port.
    if (serialPort)
        LazyConfirmUsers::giveBack(serialPort);
    serialPort = _serialPort;
    if (!serialPort)
        return;
    // Every exchange relies on the port's confirmation wait; another process
    // on the port may have switched it off already.
    lazyConfirm_sav = serialPort->isLazyConfirm();
    LazyConfirmUsers::take(serialPort);
    // A domain address set before the port came is written to the port now; in the other order
    // setDomainAddress() does it. A Poco error here is only logged and the port stays set.
    if (domainAddressSet && serialPortIsOpen()) {
        try {
            serialPort->setRfDomainAddress(domainAddress.toVector());
        } catch (const Poco::Exception& e) {
            UPDATE_LOG_ERROR(e.displayText());
        }
    }
}

void CUpdate::setDomainAddress(RfDomainAddress _domainAddress)
{
    domainAddress = _domainAddress;
    // Has to be set before the check below, because serialPortIsOpen() returns false as long as no
    // domain address is known.
    domainAddressSet = true;
    if (serialPortIsOpen()) {
        try {
            serialPort->setRfDomainAddress(domainAddress.toVector());
        } catch (const Poco::Exception& e) {
            UPDATE_LOG_ERROR(e.displayText());
        }
    }
    for (CDevice& device : devices)
        device.setDomainAddress(domainAddress.toVector());
}

void CUpdate::setUpdateID()
{
    // The clock's base, raised past every base handed out before: processes
    // made within one second, live or ended, must not share their devices' IDs.
    const unsigned long long seconds = static_cast<unsigned long long>(std::time(nullptr));
    // The low 24 bits of the clock go into the upper three octets, which leaves the lowest octet
    // free for the device selector. For 1700000000 seconds (0x6553F100) the base asked for is
    // 0x53F10000. The clock part repeats after 16777216 seconds, about 194 days.
    updateID = UpdateIdBases::claim(static_cast<unsigned int>(seconds % 16777216ULL) << 8);
    for (CDevice& device : devices)
        device.setUpdateID(updateID);
}

void CUpdate::setTrialTimeOutMS(int _trialTimeOutMS)
{
    trialTimeOutMS = _trialTimeOutMS;
}

int CUpdate::getTrialTimeOutMS()
{
    return trialTimeOutMS;
}

void CUpdate::setUpdateObject(ITUpdaterObj* _updaterObj)
{
    updaterObj = _updaterObj;
}

// True means that a port object and a domain address are both present. The device name never
// changes the result, it only decides whether the hint is logged. Each false result also writes an
// error line.
bool CUpdate::serialPortIsOpen()
{
    if (!serialPort) {
        UPDATE_LOG_ERROR("COM port not open");
        return false;
    }
    if (!domainAddressSet) {
        UPDATE_LOG_ERROR("invalid domain address");
        return false;
    }
    const std::string name = serialPort->getSerialDeviceName();
    if (name.compare(0, 9, "/dev/ttyS") != 0 && name.compare(0, 12, "/dev/ttyAPP1") != 0)
        UPDATE_LOG_INFO("open connection is not of type /dev/ttyS_, possibly transmission may not work");
    return true;
}

// --- queries ------------------------------------------------------------------

unsigned int CUpdate::getUpdateID()
{
    return updateID;
}

RfDomainAddress CUpdate::getDomainAddress()
{
    return domainAddress;
}

unsigned short CUpdate::getNumBlocksTrans()
{
    return numBlocksTrans;
}

unsigned short CUpdate::getCurrentBlockTransNo()
{
    return static_cast<unsigned short>(currentBlockTransNo);
}

unsigned int CUpdate::getCurrentPage()
{
    // The byte offset of the current block divided by 512, rounded down: offsets 0 to 511 give
    // page 0, offset 512 gives page 1.
    return currentBlockTransNo * TRANS_BUFFER_SZ / 512U;
}

bool CUpdate::isRunning() const
{
    return running;
}

void CUpdate::dump()
{
    // Leaves before the strings are built, and before serialPortIsOpen() can write error lines of
    // its own.
    if (!updateLogInfoEnabled())
        return;
    UPDATE_LOG_INFO("--------------------------------- update status ---------------------------------");
    UPDATE_LOG_INFO(std::string("serial connection       : ") + (serialPortIsOpen() ? "established" : "closed"));
    UPDATE_LOG_INFO("trialTimeOutMS          : " + helperclass::int2hex(static_cast<int>(trialTimeOutMS), true));
    UPDATE_LOG_INFO("updateID                : " + helperclass::int2hex(updateID, true));
    UPDATE_LOG_INFO("deviceBitMask           : " + helperclass::int2hex(deviceBitMask, true));
    UPDATE_LOG_INFO("numBlocksTrans          : " + helperclass::int2hex(numBlocksTrans, true));
    UPDATE_LOG_INFO("currentBlockTransNo     : " + helperclass::int2hex(currentBlockTransNo, true));
    UPDATE_LOG_INFO("number of devices       : " + helperclass::int2hex(static_cast<unsigned int>(devices.size()), true));
    UPDATE_LOG_INFO("update condition        : " + helperclass::getCondString(subType));
    UPDATE_LOG_INFO("transBlockBuffer        : " + helperclass::dumpUCharVec(transBlockBuffer));
}

// --- update thread --------------------------------------------------------------

bool CUpdate::updateImage(std::string _imageName)
{
    // Refuses while a run is active. A finished run still leaves its thread object behind, which
    // has to be joined and deleted before a new one can take its place.
    if (running)
        return false;
    if (thread != nullptr) {
        // The previous run has returned; its thread ends right after.
        thread->join();
        delete thread;
        thread = nullptr;
    }
    imageName = _imageName;
    thread = new Poco::Thread();
    // Set before the thread starts: run() clears the flag at its end, and a very short run could
    // otherwise clear it before it was set, leaving the engine marked as running for good. If the
    // start fails, nobody else would clear it, so the handler does.
    running = true;
    try {
        thread->start(*this);
    } catch (const Poco::Exception& e) {
        running = false;
        delete thread;
        thread = nullptr;
        UPDATE_LOG_ERROR(e.displayText());
        return false;
    }
    return true;
}

bool CUpdate::waitForRunEnd(long milliseconds)
{
    // No thread object means that no run was started or the last one was already joined. After a
    // successful join the object is deleted here, so a second call returns true at once.
    if (thread == nullptr)
        return true;
    if (Poco::Thread::current() == thread)
        return !running;
    if (!thread->tryJoin(milliseconds))
        return false;
    delete thread;
    thread = nullptr;
    return true;
}

bool CUpdate::pause(long milliseconds)
{
    std::unique_lock<std::mutex> lock(pauseMutex);
    // The predicate covers a wake-up without a signal as well as a flag set before the wait began;
    // in the latter case the wait returns immediately. Zero or a negative time skips the wait and
    // only reads the flag.
    if (milliseconds > 0)
        pauseCv.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return cancelThread.load(); });
    return !cancelThread;
}

void CUpdate::cancel()
{
    requestCancel();
    if (thread == nullptr)
        return;
    // A listener call on the update thread cannot wait for its own thread.
    if (Poco::Thread::current() == thread)
        return;
    // With running already false only the thread's last instructions remain, so the join without a
    // limit is short. If the limited join throws, the lines below are skipped and thread stays
    // set, so a later cancel() or the destructor can join it again.
    if (running) {
        // Poco::TimeoutException when the run goes on; the thread stays ours.
        thread->join(CancelJoinLimit);
    } else {
        thread->join();
    }
    delete thread;
    thread = nullptr;
}

// --- the run ------------------------------------------------------------------

void CUpdate::run()
{
    // No exception may leave the thread's body. Poco exceptions are caught first because they also
    // derive from std::exception, whose what() would give less than displayText(). Each handler
    // first reports the devices still open and then the end of the run, so the listener gets its
    // setValMax after a failure too.
    try {
        resetRunState();
        runSequence();
    } catch (const Poco::Exception& e) {
        UPDATE_LOG_ERROR(e.displayText());
        UPDATE_LOG_INFO("CUpdate::correctTransmissionErrors - Exception");
        reportUnfinishedAsFailed();
        reportValMax();
    } catch (const std::exception& e) {
        UPDATE_LOG_ERROR(e.what());
        UPDATE_LOG_INFO("CUpdate::correctTransmissionErrors - Exception");
        reportUnfinishedAsFailed();
        reportValMax();
    } catch (...) {
        UPDATE_LOG_ERROR("CUpdate::run() unknown exception");
        UPDATE_LOG_INFO("CUpdate::correctTransmissionErrors - Exception");
        reportUnfinishedAsFailed();
        reportValMax();
    }
    // The reader and its areas are gone.
    Bereich = nullptr;
    // Has to come last: once the flag is false, the client's thread may change the device list or
    // start the next run.
    running = false;
}

// Each run starts from the records as they were added: members again, no
// bitmaps or lists of an earlier run.
void CUpdate::resetRunState()
{
    for (CDevice& device : devices) {
        device.setUpdateMember(true);
        device.clearBlocksWithTransmissionErrors();
        device.setBlockTransState(std::vector<unsigned char>());
        device.setPageTransState(std::vector<unsigned char>());
    }
    // One entry for each device, in the same order; the list cannot change until the run ends, so
    // the indexes stay matched.
    settled.assign(devices.size(), false);
    valMaxReported = false;
    Bereich = nullptr;
    numBlocksTrans = 0;
    currentBlockTransNo = 0;
    currentBlocksToTransmit = 0;
    maxBlocksToTransmit = 0;
}

void CUpdate::runSequence()
{
    // Owns the areas that Bereich and the loop below point into, so these pointers end with this
    // function. An exception from here goes up to run(), which reports the devices as failed.
    std::unique_ptr<srec::CSRecordDatei> image(new srec::CSRecordDatei(imageName));

    const unsigned int total = image->getGesamtLaenge() / TRANS_BUFFER_SZ;
    currentBlocksToTransmit = maxBlocksToTransmit = total;
    if (updaterObj != nullptr)
        updaterObj->initVal(static_cast<int>(total));

    // A cancel ends the run at the next of these checks, or in a pause: the
    // devices stay as the steps so far left them, and nothing is reported.

    // Preparation: own Update IDs, update stack.
    setUpdateIDs();
    if (cancelThread)
        return;
    // The result is not looked at: the test phase that follows decides for each device on its own
    // whether it takes part.
    setTransUpdateStack();
    if (!pause(getPauses().afterStart))
        return;

    // Test phase: start, image check and correction answered by each device.
    for (std::size_t k = 0; k < devices.size(); ++k) {
        CDevice& device = devices[k];
        if (cancelThread)
            return;
        if (!testUpdateStartREQ(static_cast<unsigned int>(k))) {
            if (!dropOutAfterTest(k))
                return;
            continue;
        }
        if (!pause(getPauses().afterStart))
            return;
        if (!imageCheckREQ(static_cast<int>(device.getUpdateID()))) {
            if (!dropOutAfterTest(k))
                return;
            continue;
        }
        if (!pause(getPauses().afterTest))
            return;
        // Takes the device's Update ID, as imageCheckREQ() does, while testUpdateStartREQ() above
        // and correctTransmissionErrors() below take the index in the list.
        if (!testCorrectTransmissionErrors(device.getUpdateID())) {
            if (!dropOutAfterTest(k))
                return;
            continue;
        }
        if (!pause(getPauses().afterTest))
            return;
    }
    if (cancelThread)
        return;
    // With no device left (an empty list included) the radio is not kept busy for nobody.
    if (!anyDeviceAvailable()) {
        reportValMax();
        return;
    }

    // Transfer, area by area.
    for (srec::ICSpeicherBereich* area = image->getNaechstenBereich(true); area != nullptr;
         area = image->getNaechstenBereich(false)) {
        if (cancelThread)
            return;
        // The area goes out once for all devices, then each device is checked and repaired by
        // itself before the next area starts.
        updateStartREQ(area);
        if (!pause(getPauses().afterStart))
            return;
        transmitImage();
        for (std::size_t k = 0; k < devices.size(); ++k) {
            CDevice& device = devices[k];
            if (!device.deviceAvail())
                continue;
            // With 10 retries, attempts 0 to 8 are a check followed by a correction, and attempt 9
            // only gives the device up. An image check that fails uses up an attempt too, so a
            // silent device cannot hold the loop forever.
            for (int attempt = 0; attempt < TRANSMISSION_ERROR_RETRIES; ++attempt) {
                if (cancelThread)
                    return;
                if (attempt < TRANSMISSION_ERROR_RETRIES - 1) {
                    if (!device.getUpdateMember())
                        break;
                    if (!imageCheckREQ(static_cast<int>(device.getUpdateID())))
                        continue;
                    if (!correctTransmissionErrors(static_cast<unsigned int>(k)))
                        break; // the device holds the area
                    continue;
                }
                device.setUpdateMember(false);
                reportDeviceWithError(k);
                device.setDeviceAvail(false);
                // Once the last device is lost, the remaining areas are not sent. Otherwise the
                // loop goes on, and the lost device is skipped by deviceAvail() from here on.
                if (!anyDeviceAvailable()) {
                    reportValMax();
                    return;
                }
            }
        }
    }

    // Completion: every updated device back to its standard stack.
    for (std::size_t k = 0; k < devices.size(); ++k) {
        CDevice& device = devices[k];
        if (cancelThread)
            return;
        if (!device.deviceAvail())
            continue;
        const bool back = setTransStandardStack(&device);
        // Looked at before the result, since a false may come from the cancel alone and must not
        // be reported as a device error.
        if (cancelThread)
            return;
        if (back) {
            // Success is not reported for the single device; the mark keeps an exception at a
            // later device from turning this one into a failure.
            settled[k] = true;
        } else {
            // Updated, but not running its standard stack again.
            reportDeviceWithError(k);
        }
    }
    reportValMax();
}

bool CUpdate::dropOutAfterTest(std::size_t k)
{
    CDevice& device = devices[k];
    if (cancelThread)
        return false;
    // The device may already run its update stack, so it is switched back even though its test
    // failed. The outcome picks the report: setDeviceOverRepeater when it is back on its standard
    // stack, setDeviceWithError when it is not.
    const bool back = setTransStandardStack(&device);
    if (cancelThread)
        return false;
    if (updaterObj != nullptr) {
        const SerialNumber serial(device.getSerialNumber());
        if (back)
            updaterObj->setDeviceOverRepeater(serial);
        else
            updaterObj->setDeviceWithError(serial);
    }
    settled[k] = true;
    // Takes the device out of the transfer and the completion, which both skip devices that are
    // not available.
    device.setDeviceAvail(false);
    return true;
}

bool CUpdate::anyDeviceAvailable()
{
    for (CDevice& device : devices)
        if (device.deviceAvail())
            return true;
    return false;
}

void CUpdate::reportDeviceWithError(std::size_t k)
{
    // Marked before the listener is called: if that call throws, run()'s handler finds the device
    // settled and does not report it a second time.
    settled[k] = true;
    if (updaterObj != nullptr)
        updaterObj->setDeviceWithError(SerialNumber(devices[k].getSerialNumber()));
}

// After a failure that ends the run: every device still taking part and not
// yet reported has not been updated.
void CUpdate::reportUnfinishedAsFailed()
{
    // The second bound matters when the exception came before resetRunState() had sized settled,
    // which can then be shorter than the device list.
    for (std::size_t k = 0; k < devices.size() && k < settled.size(); ++k) {
        if (settled[k] || !devices[k].getUpdateMember())
            continue;
        // Called from run()'s handlers, where a new exception would leave the thread's body.
        // Catching for each device also lets the remaining ones be reported when the listener
        // throws for one.
        try {
            reportDeviceWithError(k);
        } catch (const Poco::Exception& e) {
            settled[k] = true;
            UPDATE_LOG_ERROR(e.displayText());
        } catch (const std::exception& e) {
            settled[k] = true;
            UPDATE_LOG_ERROR(e.what());
        } catch (...) {
            settled[k] = true;
        }
    }
}

void CUpdate::reportValMax()
{
    if (valMaxReported)
        return;
    // Set before the call, so the listener hears of the end at most once per run, even when it
    // throws.
    valMaxReported = true;
    if (updaterObj == nullptr)
        return;
    try {
        updaterObj->setValMax();
    } catch (const Poco::Exception& e) {
        UPDATE_LOG_ERROR(e.displayText());
    } catch (const std::exception& e) {
        UPDATE_LOG_ERROR(e.what());
    } catch (...) {
        UPDATE_LOG_ERROR("CUpdate::run() unknown exception from the listener");
    }
}
