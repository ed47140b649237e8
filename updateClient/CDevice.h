/*
 * Declares the concrete device record behind the ICDevice interface. Its methods come in families
 * that follow an exchange: clear before the request, set from the answer, then evaluate, with
 * updateCond and respErrorInd carrying the state from one to the next. Identity, reported versions
 * and flash data, and transfer progress are kept in separate fields, so a clear method can drop
 * one group and leave the others. Errors gather in one word of bits, where a set bit means
 * something is missing or wrong.
 */
#pragma once
// One device taking part in an update: who it is, what it reported, where
// its transfer stands, the state of its last exchange, and a word of
// error-indication bits (complete record, device available). No lock: a
// record is used on one thread at a time.

#include "updateClient/ICDevice.h"

#include <string>
#include <vector>

// Error-indication bits of CDevice::getErrorInd.
#define ERROR_INVALID_SER_NO 0x0001
#define ERROR_INVALID_INDIVIDUAL_ADDRESS 0x0002
#define ERROR_INVALID_DOMAIN_ADDRESS 0x0004
// Set while the device is not available; deviceAvail() returns the opposite of this bit.
#define ERROR_DEVICE_NOT_AVAIL 0x0008
#define ERROR_DEVICE_INDIVIDUAL_ADDRESS_NO_MATCH 0x0010
#define ERROR_DEVICE_SER_NO_NOT_EQUAL 0x0020
#define ERROR_INVALID_UPDATE_ID 0x0040
#define ERROR_TRANSMISSION_FAILED 0x0080
// Derived from the serial number, update ID and both address bits: set as long as one of those
// four is set.
#define ERROR_NOT_INITIALIZED 0x0100
#define ERROR_INVALID_HW_VERSION 0x0200
#define ERROR_INVALID_BOOTLOADER_VERSION 0x0400
#define ERROR_INVALID_FLASHDRIVER_VERSION 0x0800
#define ERROR_INVALID_STD_STACK_VERSION 0x1000
#define ERROR_INVALID_UPDATE_STACK_VERSION 0x2000
// Decides the result of evalUpdateVersionResp, which does not consult the response code.
#define ERROR_INVALID_ACTIVE_STACK 0x4000

// Copying gives an independent record, as the data sits in vectors and plain values. Records under
// a counted handle end through release(), which deletes the object, so they must be created with
// new.
class CDevice : public ICDevice {
public:
    // Leaves the record incomplete, not available and with a time-out as its last response, but
    // already taking part in the update.
    CDevice();
    CDevice(std::string _serialNumber, unsigned short _individualAddress);
    CDevice(std::vector<unsigned char> _serialNumber, unsigned short _individualAddress);
    // A copy takes part in the update again; an assignment keeps the source's flag.
    CDevice(const CDevice& other);
    CDevice& operator=(const CDevice& other);
    virtual ~CDevice();

    void release() override;
    CDevice* p_getInstance() override;
    bool deviceAvail() override;
    void dumpUCharVec(char* msg, std::vector<unsigned char>& vec) override;
    void dumpDevice() override;
    void clearBlocksWithTransmissionErrors() override;
    void blocksWithTransmissionErrorsPushBack(unsigned short _currentBlockTransNo) override;

    // Each of these takes the sub type of the request about to go out and stores it in updateCond.
    // Call the matching one before sending: it also presets the time-out that stands if no answer
    // comes.
    void deviceClearUpdateVersionReq(unsigned char subType) override;
    void deviceClearTransReq(unsigned char subType) override;
    void deviceClearResetReq(unsigned char subType) override;
    void deviceClearImageCheckReq(unsigned char subType) override;
    void deviceClearUpdateStartReq(unsigned char subType) override;
    void deviceClearUpdateBlockData(unsigned char subType) override;
    void deviceClearCorrectTransmissionErrorsReq(unsigned char subType) override;
    void deviceClearGetPageTransStateReq(unsigned char subType) override;
    void deviceClearSetBaseTableEntryReq(unsigned char subType) override;

    // _device is a second record that carries the answer's values and is not modified. It must not
    // be null, except that deviceSetUpdateStartResp ignores it.
    void deviceSetUpdateVersionResp(CDevice* _device) override;
    void deviceSetTransResp(CDevice* _device, unsigned char subType) override;
    void deviceSetUpdateStartResp(CDevice* _device) override;
    void deviceSetUpdateBlockDataResp(CDevice* _device) override;
    void deviceSetUpdateImageCheckResp(CDevice* _device) override;
    void deviceSetGetPageWriteStateResp(CDevice* _device) override;
    void deviceSetBaseTableEntryResp(CDevice* _device) override;

    // Call after the answer has been taken over. These methods change the record: updateCond moves
    // to its evaluated value, and the two block variants also remove an acknowledged block from
    // the error list. A second call for the same answer could strike off a duplicate entry.
    bool evalUpdateVersionResp() override;
    bool evalTransResp(unsigned char subType) override;
    bool evalUpdateStartResp() override;
    bool evalImageCheckResp() override;
    bool evalUpdateBlockDataResp() override;
    bool evalCorrectTransmissionErrorsResp() override;
    bool evalGetPageWriteStateResp() override;
    bool evalSetBaseTableEntryResp() override;

    bool setSerialNumber(std::vector<unsigned char> _serialNumber) override;
    bool setSerialNumber(std::string _serialNumber) override;
    bool setDomainAddress(std::vector<unsigned char> _domainAddress) override;
    bool setDomainAddress(std::string _domainAddress) override;
    bool setHwVersion(std::vector<unsigned char> _hwVersion) override;
    bool setHwVersion(std::string _hwVersion) override;
    bool setBootloaderVer(std::vector<unsigned char> _bootloaderVer) override;
    bool setBootloaderVer(std::string _bootloaderVer) override;
    bool setFlashDriverVer(std::vector<unsigned char> _flashDriverVer) override;
    bool setFlashDriverVer(std::string _flashDriverVer) override;
    bool setStdStackVer(std::vector<unsigned char> _stdStackVer) override;
    bool setStdStackVer(std::string _stdStackVer) override;
    bool setUpdStackVer(std::vector<unsigned char> _updStackVer) override;
    bool setUpdStackVer(std::string _updStackVer) override;
    bool setActiveStack(std::vector<unsigned char> _activeStack) override;
    bool setActiveStack(std::string _activeStack) override;
    bool setBlockTransState(std::vector<unsigned char> _blockTransState) override;
    bool setPageTransState(std::vector<unsigned char> _pageTransState) override;

    void setRecvdCurrBlockNo(unsigned short _recvdCurrBlockNo) override;
    void setNumBlocksTrans(unsigned int _numBlocksTrans) override;
    void setNumFlashPages(unsigned int _numFlashPages) override;
    void setSizeFlashPages(unsigned int _sizeFlashPages) override;
    void setFlashPagesWriteTime(unsigned int _flashPagesWriteTime) override;
    void setFlashPagesDeleteTime(unsigned int _flashPagesDeleteTime) override;
    void setPosRamBlockSize(unsigned int _posRamBlockSize) override;
    void setIndividualAddress(unsigned short _individualAddress) override;
    void setUpdateID(unsigned int _updateID) override;
    void setDeviceBitMask(unsigned char _bitMask) override;
    void setUpdateCond(unsigned int _updateCond) override;
    void setRespErrorInd(unsigned char _respErrorInd) override;
    void clearDeviceBitMask() override;

    // The references are not const, so a write through one goes past the matching setter.
    // getErrorInd catches a wrong length of the serial number or domain address afterwards, but
    // does not re-examine the version fields.
    std::vector<unsigned char>& getSerialNumber() override;
    std::vector<unsigned char>& getDomainAddress() override;
    std::vector<unsigned char>& getHwVersion() override;
    std::vector<unsigned char>& getBootloaderVer() override;
    std::vector<unsigned char>& getFlashDriverVer() override;
    std::vector<unsigned char>& getStdStackVer() override;
    std::vector<unsigned char>& getUpdStackVer() override;
    std::vector<unsigned char>& getActiveStack() override;
    std::vector<unsigned char>& getBlockTransState() override;
    std::vector<unsigned char>& getPageTransState() override;
    std::vector<unsigned short>& getBlocksWithTransmissionErrors() override;
    unsigned int getNumBlocksTrans() override;
    unsigned int getNumFlashPages() override;
    unsigned int getSizeFlashPages() override;
    unsigned int getFlashPagesWriteTime() override;
    unsigned int getFlashPagesDeleteTime() override;
    unsigned int getPosRamBlockSize() override;
    unsigned short getIndividualAddress() override;
    unsigned int getUpdateID() override;
    // Not a plain getter: it recomputes the identity bits and stores them before returning the
    // word.
    unsigned int getErrorInd() override;
    bool getInitialized() override;
    unsigned int getUpdateCond() override;
    unsigned char getDeviceBitMask() override;
    unsigned char getRespErrorInd() override;
    unsigned short getRecvdCurrBlockNo() override;

    // Not part of ICDevice.
    void setDeviceAvail(bool avail);
    // Marks whether the device takes part in the update. The constructors set it to true, so
    // leaving a device out takes an explicit call.
    void setUpdateMember(bool member);
    bool getUpdateMember() const;
    // Counts octets of the bitmap, not blocks: 2 octets cover up to 16 blocks.
    unsigned int getSizeBlockTransState() const;
    void dumpUShortVec(char* msg, std::vector<unsigned short>& vec);

private:
    void initErrorInd();
    // Reads the identity bits, so call it after they have been updated.
    void setInitialized();
    void setErrorBit(unsigned int bit, bool set);
    bool checkUCharVec(const std::vector<unsigned char>& vec, unsigned int err);
    bool setSixBytes(std::vector<unsigned char>& field, const std::vector<unsigned char>& value, unsigned int err);
    bool setSixBytesText(std::vector<unsigned char>& field, const std::string& text, unsigned int err);
    // Common last step of the clear methods: stores the sub type and presets the time-out.
    void deviceClear(unsigned char subType);
    // Shared by first transmissions and repeats; the argument is the condition to store.
    bool evalUpdateBlock(int evaluation_flag);
    void dumpLine(const std::string& line);

    std::vector<unsigned char> serialNumber;
    // Complete with exactly six octets, like serialNumber; another length sets the field's error
    // bit in getErrorInd.
    std::vector<unsigned char> domainAddress;
    std::vector<unsigned char> hwVersion;
    std::vector<unsigned char> bootloaderVer;
    std::vector<unsigned char> flashDriverVer;
    std::vector<unsigned char> stdStackVer;
    std::vector<unsigned char> updStackVer;
    std::vector<unsigned char> activeStack;
    // One bit per block, highest bit first, set when the block has arrived: bit 7 of octet 1
    // stands for block 8.
    std::vector<unsigned char> blockTransState;
    std::vector<unsigned char> pageTransState;
    // Block numbers still to be repeated. It may hold duplicates, and an image check rebuilds it
    // from the bitmap.
    std::vector<unsigned short> blocksWithTransmissionErrors;
    unsigned short individualAddress;
    // Meaningful after a block answer has been taken over; clearing for the next request leaves
    // the old number in place.
    unsigned short recvdCurrBlockNo;
    // 0 means that no update ID has been assigned, as with individualAddress.
    unsigned int updateID;
    // Upper bound for the image check: bitmap bits at or above this block number are padding and
    // are ignored.
    unsigned short numBlocksTrans;
    unsigned int numFlashPages;
    unsigned int sizeFlashPages;
    unsigned int flashPagesWriteTime;
    unsigned int flashPagesDeleteTime;
    unsigned int posRamBlockSize;
    unsigned int errorInd;
    // Holds in turn the request's sub type, the response's condition and the evaluated condition.
    unsigned int updateCond;
    // REQ_NO_ERR counts as success; each clear method sets it back to REQ_ERR_TIME_OUT.
    unsigned char respErrorInd;
    bool updateMember;
};
