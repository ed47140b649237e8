// The engine's device list, its selector and the take-over of responses.
#include "updateClient/CUpdate.h"

#include "updateClient/UpdateLog.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <Poco/Format.h>

bool CUpdate::addDevice(CDevice* device)
{
    // The list belongs to the update thread while a run is active, and the
    // selector has one bit for each of the first eight devices only.
    if (device == nullptr || running || devices.size() >= NUM_UPDATE_DEVICES)
        return false;
    // The caller's record is changed as well, and then copied; later changes to it do not reach
    // the list. All records get the same base here, until setUpdateIDs() gives each its own ID at
    // the start of the run.
    device->setUpdateID(updateID);
    device->setDomainAddress(domainAddress.toVector());
    devices.push_back(*device);
    setDeviceBitMask();
    UPDATE_LOG_INFO("CUpdate::addDevice, new device added");
    return true;
}

int CUpdate::getNumDevices()
{
    return static_cast<int>(devices.size());
}

void CUpdate::deleteDevices()
{
    // Does nothing during a run, without telling the caller, because the update thread holds
    // references into the list.
    if (!running)
        devices.clear();
}

p_ICDeviceType CUpdate::getDevice(int num)
{
    // Returns copies, so changes to the result do not touch the engine's record. A number past the
    // end gives a default device; a negative one becomes a huge index, for which at() throws
    // std::out_of_range.
    if (num >= 0 && static_cast<std::size_t>(num) >= devices.size())
        return p_ICDeviceType(new CDevice());
    return p_ICDeviceType(new CDevice(devices.at(static_cast<std::size_t>(num))));
}

void CUpdate::dumpDevices()
{
    const char* const separator = "-------------------------------------------------";
    UPDATE_LOG_INFO(separator);
    UPDATE_LOG_INFO(Poco::format("# of devices : %d", static_cast<int>(devices.size())));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        UPDATE_LOG_INFO(separator);
        UPDATE_LOG_INFO(Poco::format("device no : %d", static_cast<int>(i)));
        devices[i].dumpDevice();
    }
    UPDATE_LOG_INFO(separator);
}

void CUpdate::setDeviceBitMask()
{
    unsigned char mask = 0;
    // Joins the lowest octets of the Update IDs: 0x01, 0x02 and 0x04 give 0x07.
    for (CDevice& device : devices)
        mask = static_cast<unsigned char>(mask | (device.getUpdateID() & 0xFF));
    deviceBitMask = mask;
}

unsigned char CUpdate::getDeviceBitMask()
{
    setDeviceBitMask();
    return deviceBitMask;
}

// The position of the first record with the same individual address. 255 means not found, and the
// search stops before that index, so the two cannot be confused.
unsigned char CUpdate::getDeviceNo(CDevice* _device)
{
    for (std::size_t i = 0; i < devices.size() && i < 255; ++i)
        if (devices[i].getIndividualAddress() == _device->getIndividualAddress())
            return static_cast<unsigned char>(i);
    return 255;
}

bool CUpdate::processDevice(CDevice* device)
{
    const unsigned char p = getDeviceNo(device);
    // With a mask of 0x05 the devices at positions 0 and 2 pass and the one at 1 does not.
    // Positions from 8 on fail, since the mask has only eight bits.
    return p < 255 && ((static_cast<unsigned int>(deviceBitMask) >> (p % 32)) & 1U) != 0;
}

// Takes over an answer into the engine's own record. The sender is found by its individual address
// and must have its selector bit set; an answer from anyone else is dropped without a trace.
void CUpdate::setDeviceParams(CDevice* _device)
{
    if (_device == nullptr)
        return;
    CDevice* record = nullptr;
    for (CDevice& device : devices) {
        if (device.getIndividualAddress() == _device->getIndividualAddress() && processDevice(&device)) {
            record = &device;
            break;
        }
    }
    if (record == nullptr)
        return;
    // Taken over before the switch, so the error indicator is kept for a request type without a
    // case of its own too.
    record->setRespErrorInd(_device->getRespErrorInd());
    // The answer is read according to the request sent last, so each request method has to set
    // subType before it sends.
    switch (subType) {
    case UPDATE_VERSION_REQ:
        record->deviceSetUpdateVersionResp(_device);
        break;
    case UPDATE_STACK_TRANS_STD_REQ:
    case UPDATE_STACK_TRANS_UPD_REQ:
        record->deviceSetTransResp(_device, static_cast<unsigned char>(subType));
        break;
    case UPDATE_START_REQ:
    case UPDATE_START_REQ_WITH_ADDR:
        record->deviceSetUpdateStartResp(_device);
        break;
    case UPDATE_BLOCK_DATA:
    case UPDATE_CORRECT_TRANS_ERRS_REQ:
        record->deviceSetUpdateBlockDataResp(_device);
        break;
    case UPDATE_IMAGE_CHECK_REQ:
        record->deviceSetUpdateImageCheckResp(_device);
        break;
    case GET_PAGE_WRITE_STATE_REQ:
        record->deviceSetGetPageWriteStateResp(_device);
        break;
    case SET_HAL_ADDR_TAB_START_ADDRESS_REQ:
        record->deviceSetBaseTableEntryResp(_device);
        break;
    default:
        break;
    }
    const unsigned int p = getDeviceNo(record);
    // The bit follows from the position in the list, not from the answer: position 3 gives 0x08.
    record->setDeviceBitMask(static_cast<unsigned char>(p < 8 ? (1U << p) : 0U));
}
