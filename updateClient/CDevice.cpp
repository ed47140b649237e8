/*
 * Carries one device's record through the request and answer exchanges of an update. An exchange
 * has three stages: a deviceClear method empties what the answer will refill and presets a
 * time-out, a deviceSet method copies the answer's values out of another record, and an eval
 * method marks the exchange evaluated and returns whether it succeeded. The stages share
 * updateCond, which tells how far the exchange has come, and respErrorInd, which keeps the
 * time-out until a response code replaces it. Beside them runs the error word, whose identity bits
 * getErrorInd derives afresh from the fields.
 */
#include "updateClient/CDevice.h"

#include "updateClient/UpdateLog.h"
#include "updateClient/helperclass.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <algorithm>

namespace {

// Bits that say whether the record is complete (ERROR_NOT_INITIALIZED follows them).
const unsigned int IdentityBits
    = ERROR_INVALID_SER_NO | ERROR_INVALID_UPDATE_ID | ERROR_INVALID_INDIVIDUAL_ADDRESS | ERROR_INVALID_DOMAIN_ADDRESS;

struct ErrorLine {
    unsigned int bit;
    const char* text;
};

// dumpDevice walks this table from top to bottom, so the order here is the order in the log. Each
// bit from 0x0001 to 0x4000 has one entry; a new bit would show in the dump's hex word alone until
// it gets a line here.
const ErrorLine ErrorLines[] = {
    {ERROR_INVALID_SER_NO, "error : serial number is invalid"},
    {ERROR_INVALID_INDIVIDUAL_ADDRESS, "error : individual address number is invalid"},
    {ERROR_INVALID_DOMAIN_ADDRESS, "error : domain address number is invalid"},
    {ERROR_DEVICE_NOT_AVAIL, "error : device not available"},
    {ERROR_DEVICE_INDIVIDUAL_ADDRESS_NO_MATCH, "error : individual addresses don't match"},
    {ERROR_DEVICE_SER_NO_NOT_EQUAL, "error : serial numbers don't match"},
    {ERROR_INVALID_UPDATE_ID, "error : invalid update ID"},
    {ERROR_TRANSMISSION_FAILED, "error : transmission failed"},
    {ERROR_NOT_INITIALIZED, "error : device object not properly initialized"},
    {ERROR_INVALID_HW_VERSION, "error : invalid hardware version"},
    {ERROR_INVALID_BOOTLOADER_VERSION, "error : invalid bootloader version"},
    {ERROR_INVALID_FLASHDRIVER_VERSION, "error : invalid flashdriver version"},
    {ERROR_INVALID_STD_STACK_VERSION, "error : invalid standard stack version"},
    {ERROR_INVALID_UPDATE_STACK_VERSION, "error : invalid update stack version"},
    {ERROR_INVALID_ACTIVE_STACK,
        "error : invalid active stack pattern, pattern must be either 0x55aa55aa or 0xaa55aa55"},
};

} // namespace

CDevice::CDevice()
    : individualAddress(0)
    , recvdCurrBlockNo(0)
    , updateID(0)
    , numBlocksTrans(0)
    , numFlashPages(0)
    , sizeFlashPages(0)
    , flashPagesWriteTime(0)
    , flashPagesDeleteTime(0)
    , posRamBlockSize(0)
    , errorInd(0)
    , updateCond(SUBTYPE_UNDEFINED)
    , respErrorInd(REQ_NO_ERR)
    , updateMember(false)
{
    initErrorInd();
    // This ends in deviceClear, which replaces the REQ_NO_ERR of the initializer list with
    // REQ_ERR_TIME_OUT: a new record does not count as answered. The call is virtual, but inside a
    // constructor it reaches CDevice's own version.
    deviceClearUpdateVersionReq(SUBTYPE_UNDEFINED);
    updateMember = true;
}

CDevice::CDevice(std::string _serialNumber, unsigned short _individualAddress)
    : CDevice()
{
    // The delegated constructor ran the version clearing already; it touches
    // neither the serial number nor the address, so the order is the same.
    setSerialNumber(_serialNumber);
    setIndividualAddress(_individualAddress);
}

CDevice::CDevice(std::vector<unsigned char> _serialNumber, unsigned short _individualAddress)
    : CDevice()
{
    // The setter's result is dropped, so construction gives no sign of a bad serial number.
    // getErrorInd shows it afterwards by testing for six octets.
    setSerialNumber(_serialNumber);
    setIndividualAddress(_individualAddress);
}

CDevice::CDevice(const CDevice& other)
    : ICDevice(other)
{
    *this = other;
    // Must follow the assignment, which copies the source's flag along with the other members and
    // would overwrite a value set earlier.
    updateMember = true;
}

CDevice& CDevice::operator=(const CDevice& other) = default;

CDevice::~CDevice() = default;

void CDevice::release()
{
    // The object must come from new, and nothing may touch it after this call. A counted handle
    // built on release() makes the call when its last copy goes, so such a record must not be
    // released by hand as well.
    delete this;
}

CDevice* CDevice::p_getInstance()
{
    // Gives holders of the interface the concrete type, and with it members that ICDevice lacks,
    // such as setUpdateMember. Ownership does not move with the pointer.
    return this;
}

bool CDevice::deviceAvail()
{
    return (errorInd & ERROR_DEVICE_NOT_AVAIL) == 0;
}

void CDevice::setDeviceAvail(bool avail)
{
    // The bit has the opposite sense to the argument: it is set while the device is not available,
    // which is also how a new record starts.
    setErrorBit(ERROR_DEVICE_NOT_AVAIL, !avail);
}

void CDevice::setUpdateMember(bool member)
{
    updateMember = member;
}

bool CDevice::getUpdateMember() const
{
    return updateMember;
}

unsigned int CDevice::getSizeBlockTransState() const
{
    return static_cast<unsigned int>(blockTransState.size());
}

void CDevice::clearBlocksWithTransmissionErrors()
{
    blocksWithTransmissionErrors.clear();
}

void CDevice::blocksWithTransmissionErrorsPushBack(unsigned short _currentBlockTransNo)
{
    // Appends without looking for duplicates. evalUpdateBlock removes one entry per
    // acknowledgement, so a block pushed twice must be acknowledged twice before it is gone.
    blocksWithTransmissionErrors.push_back(_currentBlockTransNo);
}

// --- error word -----------------------------------------------------------

void CDevice::initErrorInd()
{
    // Starts from the worst case: 0x7F4F on a fresh word. The two mismatch bits (0x0010, 0x0020)
    // and the transmission bit (0x0080) stay clear, since they report events and not missing data.
    errorInd |= ERROR_NOT_INITIALIZED | ERROR_DEVICE_NOT_AVAIL | ERROR_INVALID_SER_NO | ERROR_INVALID_UPDATE_ID
        | ERROR_INVALID_INDIVIDUAL_ADDRESS | ERROR_INVALID_DOMAIN_ADDRESS | ERROR_INVALID_HW_VERSION
        | ERROR_INVALID_BOOTLOADER_VERSION | ERROR_INVALID_FLASHDRIVER_VERSION | ERROR_INVALID_STD_STACK_VERSION
        | ERROR_INVALID_UPDATE_STACK_VERSION | ERROR_INVALID_ACTIVE_STACK;
}

void CDevice::setInitialized()
{
    // Derives one bit from four others, so those must be up to date first. With IdentityBits at
    // 0x47, a record lacking just its update ID (0x40) still counts as not initialized.
    setErrorBit(ERROR_NOT_INITIALIZED, (errorInd & IdentityBits) != 0);
}

void CDevice::setErrorBit(unsigned int bit, bool set)
{
    if (set)
        errorInd |= bit;
    else
        errorInd &= ~bit;
}

unsigned int CDevice::getErrorInd()
{
    // The four identity bits are recomputed from the fields on each call, so they are right even
    // if a field changed without its bit. setInitialized has to come last because it reads them.
    // The version and availability bits are passed on as they stand.
    setErrorBit(ERROR_INVALID_SER_NO, serialNumber.size() != 6);
    setErrorBit(ERROR_INVALID_DOMAIN_ADDRESS, domainAddress.size() != 6);
    setErrorBit(ERROR_INVALID_UPDATE_ID, updateID == 0);
    setErrorBit(ERROR_INVALID_INDIVIDUAL_ADDRESS, individualAddress == 0);
    setInitialized();
    return errorInd;
}

bool CDevice::getInitialized()
{
    // Works from the identity bits as last stored; unlike getErrorInd, it does not look at the
    // fields again.
    setInitialized();
    return (errorInd & ERROR_NOT_INITIALIZED) == 0;
}

// --- clearing before a request --------------------------------------------

void CDevice::deviceClear(unsigned char subType)
{
    updateCond = subType;
    // Failure is the preset: if no answer arrives, nothing replaces this value and the eval
    // methods that test respErrorInd return false.
    respErrorInd = REQ_ERR_TIME_OUT;
}

void CDevice::deviceClearUpdateVersionReq(unsigned char subType)
{
    // Drops everything a version answer delivers, so that values of an earlier answer cannot pass
    // for new ones. Serial number, addresses and update ID stay, as they identify the device.
    setActiveStack(std::string());
    setBootloaderVer(std::string());
    setHwVersion(std::string());
    setFlashDriverVer(std::string());
    setStdStackVer(std::string());
    setUpdStackVer(std::string());
    numFlashPages = 0;
    sizeFlashPages = 0;
    flashPagesWriteTime = 0;
    flashPagesDeleteTime = 0;
    posRamBlockSize = 0;
    deviceClear(subType);
}

void CDevice::deviceClearTransReq(unsigned char subType)
{
    setActiveStack(std::string());
    deviceClear(subType);
}

void CDevice::deviceClearResetReq(unsigned char subType)
{
    deviceClear(subType);
}

void CDevice::deviceClearImageCheckReq(unsigned char subType)
{
    // blocksWithTransmissionErrors is kept on purpose: deviceSetUpdateImageCheckResp still reads
    // the old list when it builds the new one.
    blockTransState.clear();
    deviceClear(subType);
}

void CDevice::deviceClearUpdateStartReq(unsigned char subType)
{
    // A new transfer starts with no page, block or error history. numBlocksTrans is left alone; it
    // later bounds the image check.
    pageTransState.clear();
    blockTransState.clear();
    blocksWithTransmissionErrors.clear();
    deviceClear(subType);
}

void CDevice::deviceClearUpdateBlockData(unsigned char subType)
{
    deviceClear(subType);
}

void CDevice::deviceClearCorrectTransmissionErrorsReq(unsigned char subType)
{
    // The list of failed blocks must survive this, since evalCorrectTransmissionErrorsResp strikes
    // acknowledged blocks off it.
    deviceClear(subType);
}

void CDevice::deviceClearGetPageTransStateReq(unsigned char subType)
{
    pageTransState.clear();
    deviceClear(subType);
}

void CDevice::deviceClearSetBaseTableEntryReq(unsigned char subType)
{
    pageTransState.clear();
    deviceClear(subType);
}

// --- taking over a response -------------------------------------------------

void CDevice::deviceSetUpdateVersionResp(CDevice* _device)
{
    // _device holds the answer's values and must not be null. respErrorInd is not taken over here;
    // evalUpdateVersionResp does not need it.
    setActiveStack(_device->getActiveStack());
    setBootloaderVer(_device->getBootloaderVer());
    setHwVersion(_device->getHwVersion());
    setFlashDriverVer(_device->getFlashDriverVer());
    setStdStackVer(_device->getStdStackVer());
    setUpdStackVer(_device->getUpdStackVer());
    setNumFlashPages(_device->getNumFlashPages());
    setSizeFlashPages(_device->getSizeFlashPages());
    setFlashPagesWriteTime(_device->getFlashPagesWriteTime());
    setFlashPagesDeleteTime(_device->getFlashPagesDeleteTime());
    setPosRamBlockSize(_device->getPosRamBlockSize());
    updateCond = UPDATE_VERSION_RESP;
}

void CDevice::deviceSetTransResp(CDevice* _device, unsigned char subType)
{
    // For a sub type other than the two transitions, updateCond keeps the value it had, normally
    // the request's sub type from deviceClearTransReq.
    setActiveStack(_device->getActiveStack());
    if (subType == UPDATE_STACK_TRANS_STD_REQ)
        updateCond = UPDATE_STACK_TRANS_STD_RESP;
    else if (subType == UPDATE_STACK_TRANS_UPD_REQ)
        updateCond = UPDATE_STACK_TRANS_UPD_RESP;
}

void CDevice::deviceSetUpdateStartResp(CDevice*)
{
    updateCond = UPDATE_START_RESP;
}

void CDevice::deviceSetUpdateBlockDataResp(CDevice* _device)
{
    // evalUpdateBlock uses this number to find the acknowledged block, so the answer must be taken
    // over before it is evaluated.
    recvdCurrBlockNo = _device->getRecvdCurrBlockNo();
    updateCond = UPDATE_BLOCK_DATA_RESP;
}

void CDevice::deviceSetUpdateImageCheckResp(CDevice* _device)
{
    blockTransState = _device->getBlockTransState();
    updateCond = UPDATE_IMAGE_CHECK_RESP;

    // Blocks of the area the bitmap marks missing (bit 7 - j of octet i is
    // block 8i + j; bits past the last block are padding),
    // then the old entries that lie beyond the bitmap.
    const unsigned short n = static_cast<unsigned short>(blockTransState.size());
    // Collected in a separate list because the old one is still read below. Example: with
    // numBlocksTrans 10 and the bitmap FF 80, octet 1 has bits clear for blocks 9 to 15, but just
    // block 9 lies below 10 and is listed. With numBlocksTrans 0 the bitmap adds nothing.
    std::vector<unsigned short> missing;
    for (unsigned int i = 0; i < n; ++i) {
        for (unsigned int j = 0; j < 8; ++j) {
            const unsigned int block = 8 * i + j;
            if ((blockTransState[i] & (0x80 >> j)) == 0 && block < numBlocksTrans)
                missing.push_back(static_cast<unsigned short>(block));
        }
    }
    for (unsigned short entry : blocksWithTransmissionErrors) {
        if ((static_cast<int>(entry) - 1) / 8 >= static_cast<int>(n))
            missing.push_back(entry);
    }
    blocksWithTransmissionErrors.swap(missing);
}

void CDevice::deviceSetGetPageWriteStateResp(CDevice* _device)
{
    pageTransState = _device->getPageTransState();
    updateCond = GET_PAGE_WRITE_STATE_RESP;
}

void CDevice::deviceSetBaseTableEntryResp(CDevice* _device)
{
    // Here the response code and the condition both come from the answer, where the other
    // deviceSet methods use fixed conditions and leave respErrorInd to be set separately.
    respErrorInd = _device->getRespErrorInd();
    updateCond = _device->getUpdateCond();
}

// --- evaluation -------------------------------------------------------------

bool CDevice::evalUpdateVersionResp()
{
    updateCond = UPDATE_VERSION_EVALUATED;
    // Success depends on the active stack pattern and not on respErrorInd, so a time-out preset
    // alone does not make this fail. The bit is read as stored.
    return (errorInd & ERROR_INVALID_ACTIVE_STACK) == 0;
}

bool CDevice::evalTransResp(unsigned char subType)
{
    if (subType == UPDATE_STACK_TRANS_STD_REQ)
        updateCond = UPDATE_STACK_TRANS_STD_EVALUATED;
    else if (subType == UPDATE_STACK_TRANS_UPD_REQ)
        updateCond = UPDATE_STACK_TRANS_UPD_EVALUATED;
    // The result follows the response code even when the sub type matched neither branch and
    // updateCond was left unchanged.
    return respErrorInd == REQ_NO_ERR;
}

bool CDevice::evalUpdateStartResp()
{
    updateCond = UPDATE_START_EVALUATED;
    return respErrorInd == REQ_NO_ERR;
}

bool CDevice::evalImageCheckResp()
{
    updateCond = UPDATE_IMAGE_CHECK_EVALUATED;
    return respErrorInd == REQ_NO_ERR;
}

bool CDevice::evalUpdateBlockDataResp()
{
    return evalUpdateBlock(UPDATE_BLOCK_EVALUATED);
}

bool CDevice::evalCorrectTransmissionErrorsResp()
{
    // Same handling as a first transmission; the different condition lets a caller tell a repeated
    // block from a new one.
    return evalUpdateBlock(UPDATE_CORRECT_TRANS_ERRS_EVALUATED);
}

bool CDevice::evalGetPageWriteStateResp()
{
    updateCond = GET_PAGE_WRITE_STATE_EVALUATED;
    return respErrorInd == REQ_NO_ERR;
}

bool CDevice::evalSetBaseTableEntryResp()
{
    updateCond = SET_HAL_ADDR_TAB_START_ADDRESS_EVAL;
    return respErrorInd == REQ_NO_ERR;
}

// An acknowledged block leaves the list (its first entry only).
bool CDevice::evalUpdateBlock(int evaluation_flag)
{
    const bool ok = respErrorInd == REQ_NO_ERR;
    // A failed or unanswered block stays listed for a later repeat. The check also matters because
    // recvdCurrBlockNo is not cleared before a request and may still name an earlier block.
    // Example: the list 3, 5, 3 with block 3 acknowledged becomes 5, 3.
    if (ok) {
        std::vector<unsigned short>::iterator it
            = std::find(blocksWithTransmissionErrors.begin(), blocksWithTransmissionErrors.end(), recvdCurrBlockNo);
        if (it != blocksWithTransmissionErrors.end())
            blocksWithTransmissionErrors.erase(it);
    }
    updateCond = static_cast<unsigned int>(evaluation_flag);
    return ok;
}

// --- dumps ----------------------------------------------------------------

void CDevice::dumpLine(const std::string& line)
{
    UPDATE_LOG_INFO(line);
}

void CDevice::dumpUCharVec(char* msg, std::vector<unsigned char>& vec)
{
    // Tested first so that no text is built when info logging is off. A null msg gives an empty
    // label.
    if (updateLogInfoEnabled())
        dumpLine(std::string(msg ? msg : "") + helperclass::dumpUCharVec(vec));
}

void CDevice::dumpUShortVec(char* msg, std::vector<unsigned short>& vec)
{
    if (updateLogInfoEnabled())
        dumpLine(std::string(msg ? msg : "") + helperclass::dumpUShortVec(vec));
}

void CDevice::dumpDevice()
{
    // Leaves before getErrorInd, so the stored error bits are refreshed by a dump just when info
    // logging is on.
    if (!updateLogInfoEnabled())
        return;
    struct VecLine {
        const char* label;
        std::vector<unsigned char>* vec;
    };
    const VecLine vecs[] = {
        {"serialNumber            : ", &serialNumber},
        {"domainAddress           : ", &domainAddress},
        {"hwVersion               : ", &hwVersion},
        {"bootloaderVer           : ", &bootloaderVer},
        {"flashDriverVer          : ", &flashDriverVer},
        {"stdStackVer             : ", &stdStackVer},
        {"updStackVer             : ", &updStackVer},
        {"activeStack             : ", &activeStack},
    };
    for (const VecLine& v : vecs)
        dumpLine(std::string(v.label) + helperclass::dumpUCharVec(*v.vec));
    dumpLine("numFlashPages           : " + helperclass::int2hex(numFlashPages, true));
    dumpLine("sizeFlashPages          : " + helperclass::int2hex(sizeFlashPages, true));
    dumpLine("flashPagesWriteTime     : " + helperclass::int2hex(flashPagesWriteTime, true));
    dumpLine("flashPagesDeleteTime    : " + helperclass::int2hex(flashPagesDeleteTime, true));
    dumpLine("posRamBlockSize         : " + helperclass::int2hex(posRamBlockSize, true));
    dumpLine("individual address      : " + helperclass::int2hex(individualAddress, true));
    dumpLine("update ID               : " + helperclass::int2hex(updateID, true));
    // One refreshed copy serves both the hex line and the list of texts below, so the two always
    // agree.
    const unsigned int errors = getErrorInd();
    dumpLine("error indicator         : " + helperclass::int2hex(errors, true));
    dumpLine("update condition        : " + helperclass::getCondString(updateCond));
    dumpLine("response error ind      : " + helperclass::getCondString(respErrorInd));
    for (const ErrorLine& e : ErrorLines)
        if (errors & e.bit)
            dumpLine(e.text);
    dumpLine(std::string("device is ") + (deviceAvail() ? "" : "not ") + "available");
    dumpLine("recvdCurrBlockNo             : " + helperclass::int2hex(recvdCurrBlockNo, true));
    dumpLine("blockTransState              : " + helperclass::dumpUCharVec(blockTransState));
    dumpLine("pageTransState               : " + helperclass::dumpUCharVec(pageTransState));
    dumpLine("blocksWithTransmissionErrors : " + helperclass::dumpUShortVec(blocksWithTransmissionErrors));
    dumpLine("");
}
