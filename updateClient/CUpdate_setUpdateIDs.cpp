// Every request of the engine leaves through send(); the two device
// properties go through the kit's property services; the Update IDs are
// handed out here.
#include "updateClient/CUpdate.h"

#include "updateClient/UpdateLog.h"
#include "updateClient/dllMain.h"
#include "updateClient/helperclass.h"
#include "updateClient/include/knx/knx_prop.h"
#include "updateClient/include/update/m_update_definitions.h"
#include "updateClient/updateClientSoftware.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/PropertyValueRead.h"
#include "zadode/services/PropertyValueWrite.h"
#include "zadode/services/ServicePort.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

namespace {

// Puts requests together, sends them with retries and gives each device its Update ID.
// sendRequest() builds the payload for a subtype and passes it to send(), which opens a port for
// the exchange and names the devices whose answers are accepted. setUpdateIDs() instead goes
// through propValWrite() and propValRead(), whose tries are driven by withRetries(). The paths
// share cancelThread, and each port is registered through ExchangePort, so that requestCancel()
// can end a wait under way.
void appendLittleEndian(std::vector<unsigned char>& data, unsigned int value, unsigned int octets)
{
    // Lowest octet first: 300 (0x012C) with two octets gives 2C 01. Octets of the value beyond the
    // count are dropped.
    for (unsigned int i = 0; i < octets; ++i)
        data.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace

// Turns the low bits of an Update ID into individual addresses: bit k stands for devices[k], so
// low bits 0x05 select the first and the third device. This must match the bit that setUpdateIDs()
// gives out.
std::vector<unsigned short> CUpdate::addressedDevices(unsigned int updID)
{
    std::vector<unsigned short> addresses;
    // The limit keeps the higher bits, which belong to the ID base, from being taken for devices.
    for (std::size_t k = 0; k < devices.size() && k < NUM_UPDATE_DEVICES; ++k)
        if ((updID >> k) & 1U)
            addresses.push_back(devices[k].getIndividualAddress());
    return addresses;
}

// True means that a try ended without a Poco exception. A caller that depends on what a device
// answered has to look at its record, as imageCheckREQ() does.
bool CUpdate::send(unsigned int _subType, int _trialTimeOutMS, unsigned int updID, std::vector<unsigned char>& data)
{
    // Declared before the service that uses it, so it is destroyed after it. One port serves all
    // tries and stays registered until the method returns.
    const ExchangePort servicePort(*this);
    p_ICUpdateWrapperType wrapper(CreateCUpdateWrapperClassInstance(this));
    zadode::services::UpdateClientSoftware service(servicePort.get(), wrapper);
    service.acceptAnswersFrom(addressedDevices(updID));
    // A cancelled run sends nothing more; a try under way is the last.
    for (int trial = 0; trial < MAX_TRIALS_SEND && !cancelThread; ++trial) {
        try {
            service.run(_subType, updID, data, 1);
            return true;
        } catch (const Poco::Exception& e) {
            UPDATE_LOG_INFO(e.displayText());
            UPDATE_LOG_ERROR(
                Poco::format("CUpdate::sendRequest() : transmission error, _trialTimeOutMS=%d, retry sending...", _trialTimeOutMS));
            // The pause also follows the last failed try; a false answer means the run was
            // cancelled and ends the loop.
            if (!pause(_trialTimeOutMS))
                break;
        }
    }
    return false;
}

bool CUpdate::sendRequest(unsigned int _subType, unsigned int _updateID)
{
    std::vector<unsigned char> data;
    // The type that really goes out. It differs from _subType when a start carries an address and
    // for the test start.
    unsigned int sent = _subType;
    switch (_subType) {
    case UPDATE_START_REQ:
        // Block count, then the start address when it is not 0 (LSB first).
        appendLittleEndian(data, numBlocksTrans, 2);
        // For 300 blocks at 0x00012000 the payload is 2C 01 00 20 01 00. With address 0 only the
        // first two octets go out, under the plain start type.
        if (addrFirstBlock != 0) {
            sent = UPDATE_START_REQ_WITH_ADDR;
            appendLittleEndian(data, addrFirstBlock, 4);
        }
        break;
    case UPDATE_BLOCK_DATA:
    case UPDATE_CORRECT_TRANS_ERRS_REQ:
        // Both requests carry the block number followed by transBlockBuffer, so the caller must
        // have set the two to the same block beforehand.
        appendLittleEndian(data, currentBlockTransNo & 0xFFFF, 2);
        data.insert(data.end(), transBlockBuffer.begin(), transBlockBuffer.end());
        break;
    case UPDATE_TEST_START_REQ:
        // Block count 0, address 2.
        sent = UPDATE_START_REQ_WITH_ADDR;
        data = {0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
        break;
    default:
        break;
    }
    subType = sent;
    const bool ok = send(subType, trialTimeOutMS, updateID | _updateID, data);
    // Runs after a failed send too, so the next request that relies on deviceBitMask uses the mask
    // as it stands after this exchange.
    setDeviceBitMask();
    return ok;
}

// Addresses the devices in the current mask; the base updateID is added by the overload it calls.
bool CUpdate::sendRequest(unsigned int _subType)
{
    return sendRequest(_subType, deviceBitMask);
}

namespace {

// Up to three tries of a property service; after a failed try the error,
// the retry line and the pause, which answers false when the run was
// cancelled: then no further try. True once a try succeeded.
template <class Attempt, class Pause> bool withRetries(Attempt attempt, const char* retryLine, Pause pause)
{
    for (int trial = 0; trial < MAX_TRIALS_SEND; ++trial) {
        try {
            attempt();
            return true;
        } catch (const Poco::Exception& e) {
            UPDATE_LOG_ERROR(e.displayText());
            UPDATE_LOG_ERROR(retryLine);
            if (!pause())
                return false;
        }
    }
    return false;
}

} // namespace

bool CUpdate::propValWrite(std::vector<unsigned char>& data, unsigned char propID, unsigned short individualAddress,
    unsigned char objIdx, unsigned char numOfElem, unsigned short startIdx)
{
    // Tested before a port is created. A cancel that comes later closes the registered port, and
    // pause() then stops the retries.
    if (cancelThread)
        return false;
    const ExchangePort servicePort(*this);
    zadode::services::PropertyValueWrite service(servicePort.get());
    return withRetries(
        [&] {
            service.run(individualAddress, objIdx, propID, numOfElem, startIdx, data);
            if (updateLogInfoEnabled())
                UPDATE_LOG_INFO(service.toString());
        },
        "CUpdate::propValWrite() transmission error, retry sending", [this] { return pause(trialTimeOutMS); });
}

// retVal is written only by a try that succeeded; after false it still holds what the caller put
// in.
bool CUpdate::propValRead(unsigned int& retVal, unsigned char propID, unsigned short individualAddress,
    unsigned char objIdx, unsigned char numOfElem, unsigned short startIdx)
{
    if (cancelThread)
        return false;
    const ExchangePort servicePort(*this);
    zadode::services::PropertyValueRead service(servicePort.get());
    return withRetries(
        [&] {
            service.run(individualAddress, objIdx, propID, numOfElem, startIdx);
            if (updateLogInfoEnabled())
                UPDATE_LOG_INFO(service.toString());
            retVal = helperclass::stdVecToUnsignedInt(zadode::services::PropertyValueRead_Out(service).getData());
        },
        "CUpdate::propValRead() transmission error, retry reading", [this] { return pause(trialTimeOutMS); });
}

void CUpdate::logGivingUp(const char* prefix, CDevice& device)
{
    UPDATE_LOG_ERROR(std::string(prefix) + "\"" + helperclass::getStrFromVec(device.getSerialNumber()) + "\""
        + " , individual address = " + helperclass::int2hex(device.getIndividualAddress(), true));
}

bool CUpdate::setUpdateIDs()
{
    if (!serialPortIsOpen())
        return false;
    bool result = true;
    try {
        // All records go back to the request state first, so that a response state left by an
        // earlier run does not make the loop below skip a device.
        for (CDevice& device : devices) {
            device.setUpdateCond(UPDATE_SET_UPDATE_ID_REQ);
            device.setRespErrorInd(REQ_NO_ERR);
        }
        for (std::size_t k = 0; k < devices.size(); ++k) {
            CDevice& device = devices[k];
            if (cancelThread) {
                result = false;
                break;
            }
            if (device.getUpdateCond() == UPDATE_SET_UPDATE_ID_RESP)
                continue;
            if (device.getSerialNumber().empty() || device.getIndividualAddress() == 0) {
                UPDATE_LOG_ERROR("invalid device : ");
                device.dumpDevice();
                continue;
            }
            // The base plus one bit for the position: the third device (k = 2) gets updateID |
            // 0x04. The modulo keeps the shift below the width of the integer.
            const unsigned int id = updateID | (1U << (k % 32));
            std::vector<unsigned char> value = helperclass::unsignedIntToStdVec(id);
            unsigned int readBack = 0;
            // The ID counts only when the device returns exactly the value written. The && order
            // also saves the read when the write has failed.
            const bool taken = propValWrite(value, PID_UPDATE_ID, device.getIndividualAddress(),
                                   UPDATE_PROP_OBJECT_INDEX, 1, 1)
                && propValRead(readBack, PID_UPDATE_ID, device.getIndividualAddress(), UPDATE_PROP_OBJECT_INDEX, 1, 1)
                && readBack == id;
            if (taken) {
                device.setUpdateCond(UPDATE_SET_UPDATE_ID_RESP);
                device.setUpdateID(id);
                device.setDeviceAvail(true);
            } else if (cancelThread) {
                // A failure caused by a cancel ends the loop without the giving-up line, since it
                // says nothing about the device.
                result = false;
                break;
            } else {
                logGivingUp("CUpdate::setUpdateIDs() giving up setting updateID, probably device not available, serNo = ",
                    device);
                // The loop goes on: one device that does not take its ID spoils the result but
                // does not keep the others from getting theirs.
                result = false;
            }
        }
    } catch (const Poco::Exception& e) {
        UPDATE_LOG_ERROR(e.displayText());
        result = false;
    }
    // Also reached after a cancel or an exception, so the mask is refreshed from whatever the
    // records hold by then.
    setDeviceBitMask();
    return result;
}
