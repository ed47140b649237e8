// The blocks of the current area, each sent once to all selected devices.
#include "updateClient/CUpdate.h"

#include "updateClient/CSrecords.h"
#include "updateClient/ITUpdaterObj.h"
#include "updateClient/include/flash/flashPgDefines.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <Poco/Exception.h>

#include <cstring>

// Reads the current area block by block and sends each block through sendRequest(), which takes
// its number and content from currentBlockTransNo and transBlockBuffer. updateStartREQ() has to
// come first: it sets the area and the block count and puts the block number back to 0. A
// completed pass leaves the number at the count, so a second call without a new start throws.
bool CUpdate::transmitImage()
{
    if (Bereich == nullptr)
        throw Poco::Exception("Bereich was not set !", 0);
    if (numBlocksTrans == 0 || numBlocksTrans > MAX_TRANS_BLOCK)
        throw Poco::Exception("Number of blocks is 0 or exceeds maximum size !", 0);
    if (currentBlockTransNo != 0)
        throw Poco::Exception("Update start request must be performed first !", 0);

    if (updaterObj != nullptr)
        updaterObj->setBlocksForTransmission(numBlocksTrans);
    bool result = false;
    unsigned char buffer[TRANS_BUFFER_SZ];
    for (currentBlockTransNo = 0; currentBlockTransNo < numBlocksTrans; ++currentBlockTransNo) {
        if (cancelThread)
            return false;
        const unsigned int n = Bereich->read(buffer, TRANS_BUFFER_SZ);
        // A short last block is filled up; otherwise octets of the block before would go out again
        // behind its data.
        if (n < TRANS_BUFFER_SZ)
            std::memset(buffer + n, 0xFF, TRANS_BUFFER_SZ - n);
        transBlockBuffer.assign(buffer, buffer + TRANS_BUFFER_SZ);
        if (updaterObj != nullptr) {
            // Reported before the count goes down, so a run's first block shows 0 when both
            // counters start equal.
            updaterObj->setVal(static_cast<int>(maxBlocksToTransmit - currentBlocksToTransmit));
            --currentBlocksToTransmit;
            updaterObj->setCurrentBlockNo(static_cast<int>(currentBlockTransNo));
            updaterObj->setCurrentPage(static_cast<int>(getCurrentPage()));
        } else {
            --currentBlocksToTransmit;
        }
        result = sendRequest(UPDATE_BLOCK_DATA);
    }
    return result;
}
