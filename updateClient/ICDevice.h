/*
 * Declares the interface through which the engine keeps the state of one device. For each request
 * a record goes through the same cycle: a clear method sets the request's condition, the request
 * is sent, a set method takes over the parsed response and an eval method judges it. The setters
 * and getters hold the data this works on, such as versions, addresses, the Update ID and the
 * transmission states.
 */
#pragma once
// The engine's record of one device in an update (implemented by CDevice).
// Records are released through release(), normally by the last drop of a
// p_ICDeviceType handle; there is no virtual destructor.

#include "updateClient/AutoClosePtr.h"

#include <string>
#include <vector>

// A forward declaration is enough, as the interface only passes pointers to CDevice.
class CDevice;

class ICDevice {
public:
    // --- object
    virtual void release() = 0;
    // Leads from a handle to the concrete record, which engine calls such as addDevice() and
    // setTransStandardStack() take.
    virtual CDevice* p_getInstance() = 0;
    // updateStartREQ() passes over a device that answers false. Taking an Update ID sets it to
    // true.
    virtual bool deviceAvail() = 0;
    virtual void dumpUCharVec(char* msg, std::vector<unsigned char>& vec) = 0;
    virtual void dumpDevice() = 0;
    // Called at the start of each area: block numbers begin again at 0 there, so old entries would
    // point at blocks of the new area.
    virtual void clearBlocksWithTransmissionErrors() = 0;
    virtual void blocksWithTransmissionErrorsPushBack(unsigned short _currentBlockTransNo) = 0;

    // --- clearing before a request (update condition := subType, indication := 0xFE)
    virtual void deviceClearUpdateVersionReq(unsigned char subType) = 0;
    // Serves both stack switches; subType tells whether the update or the standard stack was asked
    // for.
    virtual void deviceClearTransReq(unsigned char subType) = 0;
    virtual void deviceClearResetReq(unsigned char subType) = 0;
    // imageCheckREQ() relies on this: the condition becomes the request's, so finding
    // UPDATE_IMAGE_CHECK_RESP afterwards proves that an answer arrived in between.
    virtual void deviceClearImageCheckReq(unsigned char subType) = 0;
    // subType is UPDATE_START_REQ for an area and UPDATE_START_REQ_WITH_ADDR for the test start.
    virtual void deviceClearUpdateStartReq(unsigned char subType) = 0;
    virtual void deviceClearUpdateBlockData(unsigned char subType) = 0;
    virtual void deviceClearCorrectTransmissionErrorsReq(unsigned char subType) = 0;
    virtual void deviceClearGetPageTransStateReq(unsigned char subType) = 0;
    virtual void deviceClearSetBaseTableEntryReq(unsigned char subType) = 0;

    // --- taking over a response parsed into _device
    virtual void deviceSetUpdateVersionResp(CDevice* _device) = 0;
    virtual void deviceSetTransResp(CDevice* _device, unsigned char subType) = 0;
    virtual void deviceSetUpdateStartResp(CDevice* _device) = 0;
    virtual void deviceSetUpdateBlockDataResp(CDevice* _device) = 0;
    virtual void deviceSetUpdateImageCheckResp(CDevice* _device) = 0;
    virtual void deviceSetGetPageWriteStateResp(CDevice* _device) = 0;
    virtual void deviceSetBaseTableEntryResp(CDevice* _device) = 0;

    // --- evaluation
    virtual bool evalUpdateVersionResp() = 0;
    virtual bool evalTransResp(unsigned char subType) = 0;
    virtual bool evalUpdateStartResp() = 0;
    virtual bool evalImageCheckResp() = 0;
    virtual bool evalUpdateBlockDataResp() = 0;
    virtual bool evalCorrectTransmissionErrorsResp() = 0;
    virtual bool evalGetPageWriteStateResp() = 0;
    virtual bool evalSetBaseTableEntryResp() = 0;

    // --- validating setters (octets, then hexadecimal text)
    virtual bool setSerialNumber(std::vector<unsigned char> _serialNumber) = 0;
    // Both forms take their argument by value, so the caller's own object stays as it is.
    virtual bool setSerialNumber(std::string _serialNumber) = 0;
    virtual bool setDomainAddress(std::vector<unsigned char> _domainAddress) = 0;
    virtual bool setDomainAddress(std::string _domainAddress) = 0;
    virtual bool setHwVersion(std::vector<unsigned char> _hwVersion) = 0;
    virtual bool setHwVersion(std::string _hwVersion) = 0;
    virtual bool setBootloaderVer(std::vector<unsigned char> _bootloaderVer) = 0;
    virtual bool setBootloaderVer(std::string _bootloaderVer) = 0;
    virtual bool setFlashDriverVer(std::vector<unsigned char> _flashDriverVer) = 0;
    virtual bool setFlashDriverVer(std::string _flashDriverVer) = 0;
    virtual bool setStdStackVer(std::vector<unsigned char> _stdStackVer) = 0;
    virtual bool setStdStackVer(std::string _stdStackVer) = 0;
    virtual bool setUpdStackVer(std::vector<unsigned char> _updStackVer) = 0;
    virtual bool setUpdStackVer(std::string _updStackVer) = 0;
    // The wait after a restart stores the flag property here as octets, also when it matches
    // neither known pattern.
    virtual bool setActiveStack(std::vector<unsigned char> _activeStack) = 0;
    virtual bool setActiveStack(std::string _activeStack) = 0;
    // updateStartREQ() passes an empty vector to drop the previous area's bitmap, so an empty
    // value has to be accepted here and in setPageTransState().
    virtual bool setBlockTransState(std::vector<unsigned char> _blockTransState) = 0;
    virtual bool setPageTransState(std::vector<unsigned char> _pageTransState) = 0;

    // --- plain setters
    virtual void setRecvdCurrBlockNo(unsigned short _recvdCurrBlockNo) = 0;
    // Set for all records at the start of an area, also for devices that are not available.
    virtual void setNumBlocksTrans(unsigned int _numBlocksTrans) = 0;
    virtual void setNumFlashPages(unsigned int _numFlashPages) = 0;
    virtual void setSizeFlashPages(unsigned int _sizeFlashPages) = 0;
    virtual void setFlashPagesWriteTime(unsigned int _flashPagesWriteTime) = 0;
    virtual void setFlashPagesDeleteTime(unsigned int _flashPagesDeleteTime) = 0;
    virtual void setPosRamBlockSize(unsigned int _posRamBlockSize) = 0;
    virtual void setIndividualAddress(unsigned short _individualAddress) = 0;
    // The whole ID, base and device bit together. imageCheckREQ() and getPageTransStateREQ() find
    // a record by comparing this full value, so the bit alone would not match.
    virtual void setUpdateID(unsigned int _updateID) = 0;
    virtual void setDeviceBitMask(unsigned char _bitMask) = 0;
    // Holds the code of the last step: a request code while an answer is awaited, a response code
    // once it was accepted. setUpdateIDs() moves it from UPDATE_SET_UPDATE_ID_REQ to
    // UPDATE_SET_UPDATE_ID_RESP in this way.
    virtual void setUpdateCond(unsigned int _updateCond) = 0;
    // setUpdateIDs() starts each record with REQ_NO_ERR, which is not the 0xFE that the clear
    // methods leave.
    virtual void setRespErrorInd(unsigned char _respErrorInd) = 0;
    virtual void clearDeviceBitMask() = 0;

    // --- getters (vectors by reference to the record's own)
    virtual std::vector<unsigned char>& getSerialNumber() = 0;
    // As with the other vector getters, a change made through the reference goes past the
    // validating setters, and the reference must not be used after the record is released.
    virtual std::vector<unsigned char>& getDomainAddress() = 0;
    virtual std::vector<unsigned char>& getHwVersion() = 0;
    virtual std::vector<unsigned char>& getBootloaderVer() = 0;
    virtual std::vector<unsigned char>& getFlashDriverVer() = 0;
    virtual std::vector<unsigned char>& getStdStackVer() = 0;
    virtual std::vector<unsigned char>& getUpdStackVer() = 0;
    virtual std::vector<unsigned char>& getActiveStack() = 0;
    virtual std::vector<unsigned char>& getBlockTransState() = 0;
    virtual std::vector<unsigned char>& getPageTransState() = 0;
    // Holds block numbers, not octets, hence the wider element type.
    virtual std::vector<unsigned short>& getBlocksWithTransmissionErrors() = 0;
    virtual unsigned int getNumBlocksTrans() = 0;
    virtual unsigned int getNumFlashPages() = 0;
    virtual unsigned int getSizeFlashPages() = 0;
    virtual unsigned int getFlashPagesWriteTime() = 0;
    virtual unsigned int getFlashPagesDeleteTime() = 0;
    virtual unsigned int getPosRamBlockSize() = 0;
    // 0 counts as no address: setUpdateIDs() skips such a device and the wait after a restart
    // gives up on it.
    virtual unsigned short getIndividualAddress() = 0;
    virtual unsigned int getUpdateID() = 0;
    virtual unsigned int getErrorInd() = 0;
    virtual bool getInitialized() = 0;
    virtual unsigned int getUpdateCond() = 0;
    // With 0 the wait after a restart returns false at once, without a poll.
    virtual unsigned char getDeviceBitMask() = 0;
    virtual unsigned char getRespErrorInd() = 0;
    virtual unsigned short getRecvdCurrBlockNo() = 0;

protected:
    // Being protected, it makes a delete through an ICDevice pointer fail to compile, which leaves
    // release() as the way to end a record through this interface.
    ~ICDevice() = default;
};

// Owning handle on a device record: the last drop releases it once.
typedef AutoClosePtr<ICDevice, void, &ICDevice::release> p_ICDeviceType;
