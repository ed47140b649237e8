// Setters and getters of the device record.
#include "updateClient/CDevice.h"

#include "updateClient/helperclass.h"
#include "updateClient/include/update/m_update_definitions.h"

namespace {
// Shared by the length check and the text conversion, so the two ways of setting a field agree on
// its size.
const std::size_t SixBytes = 6;
}

// Sets or clears `err` by whether the vector has exactly six bytes.
bool CDevice::checkUCharVec(const std::vector<unsigned char>& vec, unsigned int err)
{
    const bool ok = vec.size() == SixBytes;
    setErrorBit(err, !ok);
    // Runs after the error bit is settled, and for a refused value too, so the order of these two
    // calls matters.
    setInitialized();
    return ok;
}

// A value of any other length leaves the field as it was: with five bytes the result is false, the
// bit err is set and the earlier content stays. The field alone therefore doesn't show that the
// last attempt failed.
bool CDevice::setSixBytes(std::vector<unsigned char>& field, const std::vector<unsigned char>& value, unsigned int err)
{
    const bool ok = checkUCharVec(value, err);
    if (ok)
        field = value;
    // checkUCharVec made this call before the field was assigned; this one runs with the new value
    // in place.
    setInitialized();
    return ok;
}

bool CDevice::setSixBytesText(std::vector<unsigned char>& field, const std::string& text, unsigned int err)
{
    field = helperclass::getAddr(text, static_cast<int>(SixBytes));
    setErrorBit(err, false);
    setInitialized();
    return true;
}

// Both overloads of a pair must name the same field and the same error bit, or a bad value for one
// field would be reported against another.
bool CDevice::setSerialNumber(std::vector<unsigned char> v) { return setSixBytes(serialNumber, v, ERROR_INVALID_SER_NO); }
bool CDevice::setSerialNumber(std::string t) { return setSixBytesText(serialNumber, t, ERROR_INVALID_SER_NO); }
bool CDevice::setDomainAddress(std::vector<unsigned char> v) { return setSixBytes(domainAddress, v, ERROR_INVALID_DOMAIN_ADDRESS); }
bool CDevice::setDomainAddress(std::string t) { return setSixBytesText(domainAddress, t, ERROR_INVALID_DOMAIN_ADDRESS); }
bool CDevice::setHwVersion(std::vector<unsigned char> v) { return setSixBytes(hwVersion, v, ERROR_INVALID_HW_VERSION); }
bool CDevice::setHwVersion(std::string t) { return setSixBytesText(hwVersion, t, ERROR_INVALID_HW_VERSION); }
bool CDevice::setBootloaderVer(std::vector<unsigned char> v) { return setSixBytes(bootloaderVer, v, ERROR_INVALID_BOOTLOADER_VERSION); }
bool CDevice::setBootloaderVer(std::string t) { return setSixBytesText(bootloaderVer, t, ERROR_INVALID_BOOTLOADER_VERSION); }
bool CDevice::setFlashDriverVer(std::vector<unsigned char> v) { return setSixBytes(flashDriverVer, v, ERROR_INVALID_FLASHDRIVER_VERSION); }
bool CDevice::setFlashDriverVer(std::string t) { return setSixBytesText(flashDriverVer, t, ERROR_INVALID_FLASHDRIVER_VERSION); }
bool CDevice::setStdStackVer(std::vector<unsigned char> v) { return setSixBytes(stdStackVer, v, ERROR_INVALID_STD_STACK_VERSION); }
bool CDevice::setStdStackVer(std::string t) { return setSixBytesText(stdStackVer, t, ERROR_INVALID_STD_STACK_VERSION); }
bool CDevice::setUpdStackVer(std::vector<unsigned char> v) { return setSixBytes(updStackVer, v, ERROR_INVALID_UPDATE_STACK_VERSION); }
bool CDevice::setUpdStackVer(std::string t) { return setSixBytesText(updStackVer, t, ERROR_INVALID_UPDATE_STACK_VERSION); }

// Only the two stack patterns are taken; anything else keeps the old one.
bool CDevice::setActiveStack(std::vector<unsigned char> _activeStack)
{
    // The comparison is made on the number, so the byte order stdVecToUnsignedInt applies has to
    // match the one the two pattern constants are written in.
    const unsigned int pattern = helperclass::stdVecToUnsignedInt(_activeStack);
    const bool ok = pattern == BOOTLOADER_STANDARD_PATTERN || pattern == BOOTLOADER_UPDATE_PATTERN;
    if (ok)
        activeStack = _activeStack;
    // The bit describes the latest attempt, not the stored pattern: after a good value and then a
    // bad one, activeStack still holds the good one while the bit is set. The next accepted value
    // clears it.
    setErrorBit(ERROR_INVALID_ACTIVE_STACK, !ok);
    setInitialized();
    return ok;
}

bool CDevice::setActiveStack(std::string _activeStack)
{
    // Going through the vector overload gives text the same pattern check and error bit as raw
    // bytes.
    return setActiveStack(helperclass::getAddr(_activeStack, SIZE_ACTIVE_STACK));
}

// Takes a vector of any length, empty included, and touches no error bit, so the result is true
// for every input.
bool CDevice::setBlockTransState(std::vector<unsigned char> _blockTransState)
{
    blockTransState = _blockTransState;
    return true;
}

bool CDevice::setPageTransState(std::vector<unsigned char> _pageTransState)
{
    pageTransState = _pageTransState;
    return true;
}

void CDevice::setIndividualAddress(unsigned short _individualAddress)
{
    // Zero counts as invalid and is not stored: after 0x1101 and then 0, the getter still returns
    // 0x1101 while the error bit is set.
    if (_individualAddress != 0)
        individualAddress = _individualAddress;
    setErrorBit(ERROR_INVALID_INDIVIDUAL_ADDRESS, _individualAddress == 0);
    setInitialized();
}

void CDevice::setUpdateID(unsigned int _updateID)
{
    // Zero is stored here, unlike in setIndividualAddress. The low byte, which holds the device
    // bit mask, is replaced too, so a mask has to be set after the ID.
    updateID = _updateID;
    setErrorBit(ERROR_INVALID_UPDATE_ID, _updateID == 0);
    setInitialized();
}

void CDevice::setDeviceBitMask(unsigned char _bitMask)
{
    // The old mask is cleared before the new one goes in, so masks replace each other instead of
    // adding up: 0x12345604 with mask 0x01 becomes 0x12345601, not 0x12345605.
    updateID = (updateID & 0xFFFFFF00U) | _bitMask;
    setErrorBit(ERROR_DEVICE_NOT_AVAIL, _bitMask == 0);
}

void CDevice::clearDeviceBitMask()
{
    // The upper 24 bits survive, so a later setDeviceBitMask can complete the same ID again.
    updateID &= 0xFFFFFF00U;
    setErrorBit(ERROR_DEVICE_NOT_AVAIL, true);
}

void CDevice::setRecvdCurrBlockNo(unsigned short v) { recvdCurrBlockNo = v; }
// Keeps the low 16 bits only: 65535 is the largest count that fits, and 65537 would be stored as
// 1.
void CDevice::setNumBlocksTrans(unsigned int v) { numBlocksTrans = static_cast<unsigned short>(v); }
void CDevice::setNumFlashPages(unsigned int v) { numFlashPages = v; }
void CDevice::setSizeFlashPages(unsigned int v) { sizeFlashPages = v; }
void CDevice::setFlashPagesWriteTime(unsigned int v) { flashPagesWriteTime = v; }
void CDevice::setFlashPagesDeleteTime(unsigned int v) { flashPagesDeleteTime = v; }
void CDevice::setPosRamBlockSize(unsigned int v) { posRamBlockSize = v; }
void CDevice::setUpdateCond(unsigned int v) { updateCond = v; }
void CDevice::setRespErrorInd(unsigned char v) { respErrorInd = v; }

// The vector getters hand out the field itself, not a copy. Writing through the reference bypasses
// the length check and the error bits, and a later setter call changes what the caller sees.
std::vector<unsigned char>& CDevice::getSerialNumber() { return serialNumber; }
std::vector<unsigned char>& CDevice::getDomainAddress() { return domainAddress; }
std::vector<unsigned char>& CDevice::getHwVersion() { return hwVersion; }
std::vector<unsigned char>& CDevice::getBootloaderVer() { return bootloaderVer; }
std::vector<unsigned char>& CDevice::getFlashDriverVer() { return flashDriverVer; }
std::vector<unsigned char>& CDevice::getStdStackVer() { return stdStackVer; }
std::vector<unsigned char>& CDevice::getUpdStackVer() { return updStackVer; }
std::vector<unsigned char>& CDevice::getActiveStack() { return activeStack; }
std::vector<unsigned char>& CDevice::getBlockTransState() { return blockTransState; }
std::vector<unsigned char>& CDevice::getPageTransState() { return pageTransState; }
std::vector<unsigned short>& CDevice::getBlocksWithTransmissionErrors() { return blocksWithTransmissionErrors; }
unsigned int CDevice::getNumBlocksTrans() { return numBlocksTrans; }
unsigned int CDevice::getNumFlashPages() { return numFlashPages; }
unsigned int CDevice::getSizeFlashPages() { return sizeFlashPages; }
unsigned int CDevice::getFlashPagesWriteTime() { return flashPagesWriteTime; }
unsigned int CDevice::getFlashPagesDeleteTime() { return flashPagesDeleteTime; }
unsigned int CDevice::getPosRamBlockSize() { return posRamBlockSize; }
unsigned short CDevice::getIndividualAddress() { return individualAddress; }
unsigned int CDevice::getUpdateID() { return updateID; }
unsigned int CDevice::getUpdateCond() { return updateCond; }
// Derived from the update ID on each call, so there is no second copy to keep in step: 0x12345604
// gives 0x04.
unsigned char CDevice::getDeviceBitMask() { return static_cast<unsigned char>(updateID & 0xFF); }
unsigned char CDevice::getRespErrorInd() { return respErrorInd; }
unsigned short CDevice::getRecvdCurrBlockNo() { return recvdCurrBlockNo; }
