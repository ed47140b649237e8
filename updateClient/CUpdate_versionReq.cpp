// Version request, stack switches and the test start.
#include "updateClient/CUpdate.h"

#include "updateClient/include/update/m_update_definitions.h"

// Each method here clears the update condition of the records it concerns and then sends its
// request, so that an older response is not taken for the new one. The version request and the
// switch to the update stack go to the group, the other two to a single device.
bool CUpdate::getVersionRequest()
{
    for (CDevice& device : devices)
        if (processDevice(&device))
            device.deviceClearUpdateVersionReq(UPDATE_VERSION_REQ);
    return sendRequest(UPDATE_VERSION_REQ);
}

bool CUpdate::setTransUpdateStack()
{
    for (CDevice& device : devices)
        if (processDevice(&device))
            device.deviceClearTransReq(UPDATE_STACK_TRANS_UPD_REQ);
    return sendRequest(UPDATE_STACK_TRANS_UPD_REQ);
}

bool CUpdate::setTransStandardStack(CDevice* device)
{
    if (device == nullptr)
        return false;
    bool back = false;
    for (int trial = 0; trial < MAX_TRIALS_SEND && !cancelThread; ++trial) {
        device->deviceClearTransReq(UPDATE_STACK_TRANS_STD_REQ);
        sendRequest(UPDATE_STACK_TRANS_STD_REQ, device->getUpdateID());
        // Success is judged by the flag read afterwards, not by the result of the request.
        back = waitForStackAfterReboot(device);
        if (back)
            break;
        pause(getPauses().standardRetry);
    }
    return back;
}

bool CUpdate::testUpdateStartREQ(unsigned int _deviceNo)
{
    if (_deviceNo >= devices.size())
        return false;
    CDevice& device = devices[_deviceNo];
    // Cleared with the type that sendRequest() puts in place of UPDATE_TEST_START_REQ.
    device.deviceClearUpdateStartReq(UPDATE_START_REQ_WITH_ADDR);
    return sendRequest(UPDATE_TEST_START_REQ, device.getUpdateID());
}
