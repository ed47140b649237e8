// Blocks a device reported missing, sent again to that device alone.
#include "updateClient/CUpdate.h"

#include "updateClient/CSrecords.h"
#include "updateClient/ITUpdaterObj.h"
#include "updateClient/UpdateLog.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <algorithm>
#include <cstring>

namespace {

// Low octet first: block 300 (0x012C) is appended as 0x2C, 0x01. Only 16 bits go out, which fits
// the callers, whose block numbers are unsigned short or the constant 1.
void appendBlockNumber(std::vector<unsigned char>& data, unsigned int block)
{
    data.push_back(static_cast<unsigned char>(block));
    data.push_back(static_cast<unsigned char>(block >> 8));
}

} // namespace

// True asks the caller for another image check, false ends its retries for this area; so false is
// the good result here, and it is also returned for an index outside the list. A missing area
// throws outside the try block and therefore ends the whole run.
bool CUpdate::correctTransmissionErrors(unsigned int _device)
{
    // setDeviceParams() chooses by subType how an answer is read, so it has to be set before
    // anything is sent.
    subType = UPDATE_CORRECT_TRANS_ERRS_REQ;
    if (Bereich == nullptr)
        throw Poco::Exception("Bereich was not set !", 0);
    if (_device >= devices.size())
        return false;
    CDevice& device = devices[_device];
    try {
        device.deviceClearCorrectTransmissionErrorsReq(UPDATE_CORRECT_TRANS_ERRS_REQ);
        if (device.getSizeBlockTransState() == 0)
            return true; // no bitmap yet: check again
        // A copy on purpose: the answers handled during the loop and the erase below can change
        // the device's own list, which would invalidate the loop's iterators.
        const std::vector<unsigned short> missing = device.getBlocksWithTransmissionErrors();
        if (missing.empty()) {
            device.setUpdateCond(UPDATE_CORRECT_TRANS_ERRS_EVALUATED);
            device.setRespErrorInd(REQ_NO_ERR);
            return false; // the device holds the whole area
        }
        if (updaterObj != nullptr)
            updaterObj->setBlocksForTransmission(static_cast<int>(missing.size()));
        unsigned char buffer[TRANS_BUFFER_SZ];
        for (unsigned short block : missing) {
            // A cancelled run ends the pass; the run leaves at its next check.
            if (cancelThread)
                break;
            currentBlockTransNo = block;
            if (Bereich->seek(static_cast<unsigned int>(block) * TRANS_BUFFER_SZ) != 0) {
                // Not a block of this area: nothing to send for it.
                std::vector<unsigned short>& list = device.getBlocksWithTransmissionErrors();
                std::vector<unsigned short>::iterator it = std::find(list.begin(), list.end(), block);
                if (it != list.end())
                    list.erase(it);
                continue;
            }
            const unsigned int n = Bereich->read(buffer, TRANS_BUFFER_SZ);
            // Blocks always go out in full size. If the area ends inside this one, say after 10
            // octets, the octets from index 10 on are filled with 0xFF.
            if (n < TRANS_BUFFER_SZ)
                std::memset(buffer + n, 0xFF, TRANS_BUFFER_SZ - n);
            transBlockBuffer.assign(buffer, buffer + TRANS_BUFFER_SZ);
            std::vector<unsigned char> data;
            appendBlockNumber(data, block);
            data.insert(data.end(), transBlockBuffer.begin(), transBlockBuffer.end());
            UPDATE_LOG_INFO(Poco::format("CUpdate::correctTransmissionErrors(),currentBlockTransNo=%d", static_cast<int>(block)));
            if (updaterObj != nullptr) {
                updaterObj->setCurrentBlockNo(block);
                updaterObj->setCurrentPage(static_cast<int>(getCurrentPage()));
            }
            // The result is not used, since the next image check decides anyway. A Poco exception
            // ends this pass at the current block, and the blocks left over wait for the next
            // attempt.
            send(UPDATE_CORRECT_TRANS_ERRS_REQ, trialTimeOutMS, device.getUpdateID(), data);
            device.evalCorrectTransmissionErrorsResp();
        }
        return true;
    } catch (const Poco::Exception& e) {
        // The next image check tells what is still missing.
        UPDATE_LOG_ERROR(e.displayText());
        return true;
    }
}

// Sends block 1 filled with 0xFF instead of image data, only to see whether the device answers
// this request. It needs no area, as it runs before the transfer begins. The argument is the
// Update ID the block is sent to, not an index.
bool CUpdate::testCorrectTransmissionErrors(unsigned int _device)
{
    subType = UPDATE_CORRECT_TRANS_ERRS_REQ;
    currentBlockTransNo = 1;
    transBlockBuffer.assign(TRANS_BUFFER_SZ, 0xFF);
    std::vector<unsigned char> data;
    appendBlockNumber(data, 1);
    data.insert(data.end(), transBlockBuffer.begin(), transBlockBuffer.end());
    UPDATE_LOG_INFO(Poco::format("CUpdate::correctTransmissionErrors(),currentBlockTransNo=%d", 1));
    bool result = false;
    // An exception counts as no answer, so only this device drops out and the run continues with
    // the others.
    try {
        result = send(UPDATE_CORRECT_TRANS_ERRS_REQ, trialTimeOutMS, _device, data);
    } catch (const Poco::Exception& e) {
        UPDATE_LOG_ERROR(e.displayText());
    }
    return result;
}

unsigned int CUpdate::getBlocksWithTransmissionErrorsSize()
{
    unsigned int sum = 0;
    // Counted per device: a block missing on two devices counts twice, so lists of 3 and 5 blocks
    // give 8.
    for (CDevice& device : devices)
        sum += static_cast<unsigned int>(device.getBlocksWithTransmissionErrors().size());
    return sum;
}
