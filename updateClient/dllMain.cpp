/*
 * Builds the update engine's objects with plain new, so a constructor that throws leaves the
 * caller nothing to free. Port, strings and octet vectors arrive by value and are moved on into
 * the constructors.
 */
#include "updateClient/dllMain.h"

#include <utility>

CUpdate* CreateCUpdateClassInstance()
{
    return new CUpdate();
}

CUpdate* CreateCUpdateClassInstance(CUpdate* _cUpdate)
{
    // Nothing is built here: the result is the caller's own pointer, null included, and adds no
    // second object to free.
    return _cUpdate;
}

CUpdate* CreateCUpdateClassInstance(std::shared_ptr<zadode::access::FT12_SerialPort> _serialPort,
    zadode::knx::SixByteArray _domainAddress, int _trialTimeOutMS)
{
    return new CUpdate(std::move(_serialPort), _domainAddress, _trialTimeOutMS);
}

CUpdate* CreateCUpdateWrapperClassInstance(CUpdate* _cUpdate)
{
    return _cUpdate;
}

CDevice* CreateCDeviceClassInstance()
{
    return new CDevice();
}

CDevice* CreateCDeviceClassInstance(std::string _serialNumber, unsigned short _individualAddress)
{
    return new CDevice(std::move(_serialNumber), _individualAddress);
}

CDevice* CreateCDeviceClassInstance(std::vector<unsigned char> _serialNumber, unsigned short _individualAddress)
{
    return new CDevice(std::move(_serialNumber), _individualAddress);
}

NStopTimer::CStopTimer* CreateCStopTimerClassInstance(std::string _fname, std::string _msg)
{
    return new NStopTimer::CStopTimer(std::move(_fname), std::move(_msg));
}
