// Image check (which blocks a device holds) and page state requests.
#include "updateClient/CUpdate.h"

#include "updateClient/include/update/m_update_definitions.h"

bool CUpdate::imageCheckREQ(int _updateId)
{
    // The addressed record: its answer must land there and make it 0x2A,
    // otherwise no bitmap of this check exists and the check does not count.
    CDevice* addressed = nullptr;
    for (CDevice& device : devices) {
        if (device.getUpdateID() == static_cast<unsigned int>(_updateId)) {
            addressed = &device;
            break;
        }
    }
    if (addressed != nullptr)
        addressed->deviceClearImageCheckReq(UPDATE_IMAGE_CHECK_REQ);
    const bool answered = sendRequest(UPDATE_IMAGE_CHECK_REQ, static_cast<unsigned int>(_updateId));
    if (addressed == nullptr)
        return answered;
    return answered && addressed->getUpdateCond() == UPDATE_IMAGE_CHECK_RESP;
}

bool CUpdate::getPageTransStateREQ(int _updateId)
{
    for (CDevice& device : devices)
        if (device.getUpdateID() == static_cast<unsigned int>(_updateId))
            device.deviceClearGetPageTransStateReq(GET_PAGE_WRITE_STATE_REQ);
    return sendRequest(GET_PAGE_WRITE_STATE_REQ, static_cast<unsigned int>(_updateId));
}
