// Restart of the devices and the wait for their standard stack (PID 221).
#include "updateClient/CUpdate.h"

#include "updateClient/UpdateLog.h"
#include "updateClient/helperclass.h"
#include "updateClient/include/knx/knx_prop.h"
#include "updateClient/include/update/m_update_definitions.h"

#include <Poco/Exception.h>

namespace {
// Restarts the selected devices and finds out which stack each one comes up with. resetStack()
// clears the records and sends one request to the group. The overload without an argument then
// walks the records and hands each to the overload that polls a single device, which
// setTransStandardStack() also uses. What a poll reads ends up in the record as active stack,
// update condition and availability.
const int StackPolls = 5;
}

bool CUpdate::resetStack()
{
    for (CDevice& device : devices)
        if (processDevice(&device))
            device.deviceClearResetReq(UPDATE_RESET_REQ);
    subType = UPDATE_RESET_REQ;
    std::vector<unsigned char> none;
    // Goes straight to send(), so setDeviceBitMask() does not run between the reset and the wait,
    // as it would after sendRequest().
    if (!send(UPDATE_RESET_REQ, trialTimeOutMS, updateID | deviceBitMask, none))
        return false;
    return waitForStackAfterReboot();
}

bool CUpdate::waitForStackAfterReboot(CDevice* device)
{
    const unsigned short address = device->getIndividualAddress();
    if (device->getDeviceBitMask() == 0)
        return false;
    device->setDeviceAvail(false);
    for (int poll = 0; poll < StackPolls; ++poll) {
        if (cancelThread) {
            // The wait is given up: the device counts as available again, as after a poll.
            device->setDeviceAvail(true);
            return false;
        }
        try {
            if (device->getUpdateCond() == UPDATE_UPD_STACK_RUNNING_AFTER_RESET)
                return false;
            if (device->getSerialNumber().empty() || address == 0) {
                UPDATE_LOG_ERROR("invalid device : ");
                return false;
            }
            unsigned int flag = 0;
            // One poll is itself up to MAX_TRIALS_SEND reads with pauses between them, so the wait
            // can last far longer than StackPolls times stackPoll.
            if (propValRead(flag, PID_UPDATE_FLAG, address, UPDATE_PROP_OBJECT_INDEX, 1, 1)) {
                device->setDeviceAvail(true);
                device->setActiveStack(helperclass::unsignedIntToStdVec(flag));
                // Only the update pattern is told apart here; a flag that matches neither pattern
                // is logged below and polled again.
                device->setUpdateCond(flag == BOOTLOADER_UPDATE_PATTERN ? UPDATE_UPD_STACK_RUNNING_AFTER_RESET
                                                                        : UPDATE_STD_STACK_RUNNING_AFTER_RESET);
                if (flag == BOOTLOADER_STANDARD_PATTERN)
                    return true;
                if (flag == BOOTLOADER_UPDATE_PATTERN)
                    return false;
                logGivingUp(
                    "default::CUpdate::setUpdateIDs() giving up setting updateID, probably device not available, serNo = ",
                    *device);
            } else {
                device->setDeviceAvail(true);
                logGivingUp(
                    "CUpdate::setUpdateIDs() giving up setting updateID, probably device not available, serNo = ", *device);
            }
        } catch (const Poco::Exception& e) {
            device->setDeviceAvail(true);
            UPDATE_LOG_ERROR(e.displayText());
        }
        device->setDeviceAvail(true);
        // The answer of pause() is not needed: a cancel is seen at the top of the next poll, and
        // after the last poll the result is false anyway.
        pause(getPauses().stackPoll);
    }
    return false;
}

bool CUpdate::waitForStackAfterReboot()
{
    bool all = true;
    // The call stands left of &&, so each device is waited for even after an earlier one failed.
    for (CDevice& device : devices)
        all = waitForStackAfterReboot(&device) && all;
    return all;
}
