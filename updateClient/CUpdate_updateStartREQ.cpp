// Start of one memory area of the image.
#include "updateClient/CUpdate.h"

#include "updateClient/CSrecords.h"
#include "updateClient/ITUpdaterObj.h"
#include "updateClient/UpdateLog.h"
#include "updateClient/include/flash/flashPgDefines.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

// Makes an area the current one and announces it to each available device under its own Update ID.
// It works out the block count and the start address, which sendRequest() puts into the start
// request, and clears what the records hold about the area before. It must run ahead of
// transmitImage(), which reads from the same area. A null area or an unusable block count throws.
bool CUpdate::updateStartREQ(srec::ICSpeicherBereich* p_Bereich)
{
    if (p_Bereich == nullptr)
        throw Poco::Exception("Bereich was not set !", 0);
    Bereich = p_Bereich;
    const unsigned int length = Bereich->getLaenge();
    addrFirstBlock = Bereich->getAdresse();
    // Rounded up: with blocks of 128 octets, 300 octets make 2 full blocks and a rest of 44, so 3
    // blocks.
    const unsigned int blocks = length / TRANS_BUFFER_SZ + (length % TRANS_BUFFER_SZ != 0 ? 1 : 0);
    // Limited rather than cut off: 65537 blocks would otherwise become 1 and pass the check below.
    numBlocksTrans = static_cast<unsigned short>(blocks > 0xFFFF ? 0xFFFF : blocks);

    UPDATE_LOG_INFO(Poco::format("CUpdate::updateStartREQ():image file size : %d", static_cast<int>(length)));
    UPDATE_LOG_INFO(Poco::format("CUpdate::updateStartREQ():block size : %d", TRANS_BUFFER_SZ));
    UPDATE_LOG_INFO(Poco::format("CUpdate::updateStartREQ():number of blocks for transmission : %d",
        static_cast<int>(numBlocksTrans)));
    // An empty area gives 0 blocks and ends here too, before any record is touched.
    if (numBlocksTrans == 0 || numBlocksTrans > MAX_TRANS_BLOCK)
        throw Poco::Exception("Number of blocks is 0 or exceeds maximum size !", 0);

    // A new area starts from nothing: no bitmap of the previous area may
    // count for this one.
    for (CDevice& device : devices) {
        device.clearBlocksWithTransmissionErrors();
        device.setBlockTransState(std::vector<unsigned char>());
        device.setPageTransState(std::vector<unsigned char>());
        device.setNumBlocksTrans(numBlocksTrans);
    }
    currentBlockTransNo = 0;

    if (updaterObj != nullptr) {
        updaterObj->setBlocksForTransmission(numBlocksTrans);
        updaterObj->setCurrentBlockNo(0);
        updaterObj->setBlockSize(TRANS_BUFFER_SZ);
        updaterObj->setPageSize(FLASH_PAGE_SIZE);
        updaterObj->setCurrentPage(0);
    }

    for (CDevice& device : devices) {
        if (!device.deviceAvail())
            continue;
        device.deviceClearUpdateStartReq(UPDATE_START_REQ);
        sendRequest(UPDATE_START_REQ, device.getUpdateID());
    }
    return true;
}
