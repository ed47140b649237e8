#pragma once
// The factories through which the rest of the library makes the update
// engine's objects. Each building function hands a new object to the
// caller, who owns it: an engine is deleted as a CUpdate (or release()d)
// after its run has ended, a device record is release()d (normally by the
// last drop of a p_ICDeviceType), a stop-watch is release()d or deleted.

#include "updateClient/CDevice.h"
#include "updateClient/CStopTimer.h"
#include "updateClient/CUpdate.h"
#include "vostrel/Export.h"

#include <memory>
#include <string>
#include <vector>

VOSTREL_EXPORT CUpdate* CreateCUpdateClassInstance();
// Returns the argument unchanged.
VOSTREL_EXPORT CUpdate* CreateCUpdateClassInstance(CUpdate* _cUpdate);
// The bridge's form: its shared port, the port's RF domain address and 200.
VOSTREL_EXPORT CUpdate* CreateCUpdateClassInstance(std::shared_ptr<zadode::access::FT12_SerialPort> _serialPort,
    zadode::knx::SixByteArray _domainAddress, int _trialTimeOutMS);
// Returns the argument unchanged; the engine wraps itself in a p_ICUpdateWrapperType from it.
VOSTREL_EXPORT CUpdate* CreateCUpdateWrapperClassInstance(CUpdate* _cUpdate);
VOSTREL_EXPORT CDevice* CreateCDeviceClassInstance();
VOSTREL_EXPORT CDevice* CreateCDeviceClassInstance(std::string _serialNumber, unsigned short _individualAddress);
VOSTREL_EXPORT CDevice* CreateCDeviceClassInstance(std::vector<unsigned char> _serialNumber,
    unsigned short _individualAddress);
VOSTREL_EXPORT NStopTimer::CStopTimer* CreateCStopTimerClassInstance(std::string _fname, std::string _msg);
