#pragma once
// The firmware update engine as its clients see it (implemented by CUpdate).
//
// How a bridge drives one update process (all calls from a thread of its
// own, never from the update thread unless said so):
//   1. CUpdate* engine = CreateCUpdateClassInstance(port, domainAddress, 200)
//      (dllMain.h). The engine switches the port's lazy confirmation off for
//      its life and draws its Update ID base from the clock, raised past the
//      bases of the library's other live processes.
//   2. Per device: p_ICDeviceType rec(CreateCDeviceClassInstance(serialBytes,
//      individualAddress)); engine->addDevice(rec->p_getInstance()); then drop
//      rec. The engine keeps its own copy. addDevice refuses (false, nothing
//      changed) a ninth device and any call while a run is active.
//   3. engine->setUpdateObject(listener): an ITUpdaterObj the bridge owns
//      and keeps alive until the update thread has ended.
//   4. engine->updateImage(path): starts the update thread and returns true;
//      false (nothing started) while an earlier run is still active. The
//      bridge first checks that it is a regular file (imagefile).
//   5. The listener is called on the update thread: initVal(total / 128),
//      per area setBlocksForTransmission / setCurrentBlockNo(0) /
//      setBlockSize(128) / setPageSize(512) / setCurrentPage, setVal(n)
//      before each block's first sending, setDeviceOverRepeater(sn) or
//      setDeviceWithError(sn) per dropped device, and setValMax() exactly
//      once at the end of every run that was not cancelled (also after a
//      failure: then every device still taking part is first reported
//      through setDeviceWithError).
//   6. engine->cancel() (CUpdate, not part of this interface): sets the
//      cancel flag, which the run tests before every step, every try of an
//      exchange and every block and which wakes every pause, and joins the
//      thread for at most 10000 ms; when the run has not ended by then (a
//      listener call that blocks) it throws Poco::TimeoutException and the
//      engine keeps the thread (cancel may be called again later). Called on
//      the update thread itself (from a listener call) it only sets the flag.
//      A cancelled run ends without setValMax and leaves the devices as they
//      are.
//   7. Release: delete the engine as a CUpdate (virtual destructor) or call
//      release(), after cancel has succeeded or the run has ended, never on
//      the update thread. The destructor joins a thread still running, frees
//      the Update ID base and, when it is the last process on the port, gives
//      the port its lazy-confirmation setting back.
// A run may be started again with updateImage once the previous one ended:
// CUpdate::isRunning() stays true until run() has returned, which is just
// after setValMax, so updateImage from inside a listener call returns false.

#include "updateClient/ICDevice.h"
#include "updateClient/ITUpdaterObj.h"
#include "zadode/knx/SixByteArray.h"

#include <memory>
#include <string>

namespace zadode {
namespace access {
class FT12_SerialPort;
}
} // namespace zadode
namespace srec {
class ICSpeicherBereich;
}


typedef zadode::knx::RfDomainAddress RfDomainAddress;
typedef zadode::knx::SerialNumber SerialNumber;

class ICUpdate {
public:
    virtual void release() = 0;
    virtual bool addDevice(CDevice* device) = 0;
    virtual int getNumDevices() = 0;
    virtual void dumpDevices() = 0;
    virtual void deleteDevices() = 0;
    virtual bool setUpdateIDs() = 0;
    virtual bool serialPortIsOpen() = 0;
    virtual bool getVersionRequest() = 0;
    virtual bool setTransUpdateStack() = 0;
    virtual bool setTransStandardStack(CDevice* device) = 0;
    virtual bool resetStack() = 0;
    virtual bool updateStartREQ(srec::ICSpeicherBereich* p_Bereich) = 0;
    virtual bool transmitImage() = 0;
    virtual bool correctTransmissionErrors(unsigned int _device) = 0;
    virtual bool imageCheckREQ(int _updateId) = 0;
    virtual bool getPageTransStateREQ(int _updateId) = 0;
    virtual void dump() = 0;
    virtual void setDeviceParams(CDevice* _device) = 0;
    virtual void setSerialPort(std::shared_ptr<zadode::access::FT12_SerialPort> _serialPort) = 0;
    virtual void setDomainAddress(RfDomainAddress _domainAddress) = 0;
    virtual void setUpdateID() = 0;
    virtual void setTrialTimeOutMS(int _trialTimeOutMS) = 0;
    virtual bool updateImage(std::string _imageName) = 0;
    virtual void setUpdateObject(ITUpdaterObj* _updaterObj) = 0;
    virtual unsigned char getDeviceBitMask() = 0;
    virtual p_ICDeviceType getDevice(int num) = 0;
    virtual unsigned int getUpdateID() = 0;
    virtual RfDomainAddress getDomainAddress() = 0;
    virtual int getTrialTimeOutMS() = 0;
    virtual unsigned short getNumBlocksTrans() = 0;
    virtual unsigned short getCurrentBlockTransNo() = 0;
    virtual unsigned int getBlocksWithTransmissionErrorsSize() = 0;

protected:
    ~ICUpdate() = default;
};

// Non-owning handle on the engine, lent to the telegram service per request.
typedef AutoClosePtrWrapper<ICUpdate> p_ICUpdateWrapperType;
