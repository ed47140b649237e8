/*
 * Carries out one exchange of the update protocol and hands the answer to the update engine. run
 * stores the arguments as input properties of the service and starts it; runImpl reads them back,
 * builds the telegram and waits for an answer that belongs to this request, except for image
 * blocks, which end with the link's confirmation. evaluate then turns the answer into a fresh
 * device record and passes it to the engine through the wrapper. The In and Out views at the end
 * are the typed access to those properties.
 */
#include "updateClient/updateClientSoftware.h"

#include "updateClient/CDevice.h"
#include "updateClient/UpdateLog.h"
#include "updateClient/dllMain.h"
#include "updateClient/helperclass.h"
#include "updateClient/include/update/m_update_definitions.h"
#include "updateClient/updateClientSoftwareFormatter.h"
#include "zadode/services/RequestResponse.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/utility/LoggerFormatter.h"

#include <algorithm>

namespace zadode {
namespace services {

const std::string UpdateClientSoftware::ServiceTypeLabel = "UpdateClientSoftware";
const std::string UpdateClientSoftware::RespErrInd_In = "input.RespErrInd";
const std::string UpdateClientSoftware::SubType_In = "input.SubType";
const std::string UpdateClientSoftware::UpdateID_In = "input.UpdateID";
const std::string UpdateClientSoftware::WaitTime_In = "input.WaitTime";
const std::string UpdateClientSoftware::Data_In = "input.Data";
const std::string UpdateClientSoftware::RespErrInd_Out = "output.RespErrInd";
const std::string UpdateClientSoftware::SubType_Out = "output.SubType";
const std::string UpdateClientSoftware::UpdateID_Out = "output.UpdateID";
const std::string UpdateClientSoftware::Data_Out = "output.Data";

namespace {

typedef knx::UpdateClientSoftware_Write_Scaffold<RequestFrame> UpdateRequest;
typedef knx::UpdateClientSoftware_Response_Scaffold<IndicationFrame> UpdateResponse;

// The update-process part of an Update ID; the low octet selects devices.
const unsigned int UpdateIdBaseMask = 0xFFFFFF00U;
// Confirmation window of an image block (the port's fixed 100 ms).
const unsigned int BlockConfirmTimeout = 100;

// The sub-type a device answers a request with, where the protocol names
// one. The reset (0x2D) has none: the code after it is a device condition
// that never travels, so a reset's answer is not judged by its sub-type.
bool namedAnswer(unsigned int request, unsigned int& answer)
{
    // The requests are listed one by one because adding 1 is no general rule: 0x10 is answered by
    // 0x11, but 0x1D is followed by 0x1E, a mere condition, and is answered by 0x1C. For an
    // unlisted request the answer stays untouched, so the caller must test the return value first.
    switch (request) {
    case UPDATE_SET_UPDATE_ID_REQ:
    case UPDATE_VERSION_REQ:
    case UPDATE_STACK_TRANS_STD_REQ:
    case UPDATE_STACK_TRANS_UPD_REQ:
    case UPDATE_START_REQ:
    case UPDATE_BLOCK_CHECK_REQ:
    case UPDATE_WRITE_STATUS_REQ:
    case UPDATE_IMAGE_CHECK_REQ:
    case GET_PAGE_WRITE_STATE_REQ:
    case UPDATE_CORRECT_TRANS_ERRS_REQ:
    case SET_HAL_ADDR_TAB_START_ADDRESS_REQ:
        answer = request + 1;
        return true;
    case UPDATE_START_REQ_WITH_ADDR:
        answer = UPDATE_START_RESP; // answered as every area start
        return true;
    default:
        return false;
    }
}

} // namespace

UpdateClientSoftware::UpdateClientSoftware(std::shared_ptr<ServicePort> servicePort)
    : ServiceDefaults(servicePort)
{
}

// Gives the base class no service port, and run throws as long as there is none.
UpdateClientSoftware::UpdateClientSoftware(p_ICUpdateWrapperType updater)
    : ServiceDefaults()
    , ipCUpdateWrapper(updater)
{
}

UpdateClientSoftware::UpdateClientSoftware(std::shared_ptr<ServicePort> servicePort, p_ICUpdateWrapperType updater)
    : ServiceDefaults(servicePort)
    , ipCUpdateWrapper(updater)
{
}

UpdateClientSoftware::UpdateClientSoftware(const Service& other, p_ICUpdateWrapperType updater)
    : ServiceDefaults(other)
    , ipCUpdateWrapper(updater)
{
    joinInputProperties(other, *this);
}

UpdateClientSoftware::~UpdateClientSoftware() = default;

void UpdateClientSoftware::acceptAnswersFrom(const std::vector<unsigned short>& senders)
{
    // The flag keeps "never named" apart from "named, but empty": without this call any sender is
    // accepted, while an empty list turns every answer away. The list stays in force for later
    // runs until it is replaced.
    senders_ = senders;
    sendersSet_ = true;
}

void UpdateClientSoftware::setDefaults(Service& service)
{
    // Each default is stored with the type its view reads it with: unsigned char for the
    // indications, unsigned int for the numbers, an octet vector for the data. Keep both sides in
    // step when a type changes.
    service.setProperty(RespErrInd_In, static_cast<unsigned char>(0));
    service.setProperty(SubType_In, 0U);
    service.setProperty(UpdateID_In, 0U);
    service.setProperty(WaitTime_In, 0U);
    service.setProperty(Data_In, std::vector<unsigned char>());
    service.setProperty(RespErrInd_Out, static_cast<unsigned char>(0));
    service.setProperty(SubType_Out, 0U);
    service.setProperty(UpdateID_Out, 0U);
    service.setProperty(Data_Out, std::vector<unsigned char>());
}

void UpdateClientSoftware::run(
    unsigned int subType, unsigned int updateID, const std::vector<unsigned char>& data, unsigned int waitTime)
{
    UpdateClientSoftware_In in(*this);
    // Replaces the default of 0, since every request carries the success mark 0xFF in this field.
    in.setRespErrInd(REQ_NO_ERR);
    in.setSubType(subType);
    in.setUpdateID(updateID);
    in.setData(data);
    in.setWaitTime(waitTime);
    // Without a service port the kit sends nothing and raises nothing: that
    // is a failed exchange all the same.
    if (!getServicePortPtr()) {
        Service::run();
        throw ServicePortNotSetException();
    }
    Service::run();
}

bool UpdateClientSoftware::runImpl()
{
    const UpdateClientSoftware_In in(*this);
    UpdateRequest request;
    setTelegramInputs(request);
    knx::UpdateClientSoftware_Write_Formatter& payload = request.getDataFormatter();
    payload.setRespErrInd(in.getRespErrInd());
    payload.setSubType(in.getSubType());
    payload.setUpdateID(in.getUpdateID());
    payload.setData(in.getData());

    // Returns before any answer is awaited or evaluated, so a block sent this way gives the engine
    // no device record. A correction block (0x36) is answered and takes the path below.
    if (in.getSubType() == UPDATE_BLOCK_DATA) {
        // Image blocks are not answered: the link's confirmation is all.
        getServicePort().sendRequest(request, BlockConfirmTimeout);
        return true;
    }

    // An answer counts only when it is this request's: the answer's sub-type
    // where the protocol names one, this process's Update ID base (not an
    // earlier run's, another gateway's or another process's) and, when the
    // engine named them, an addressed device as its sender. Any other is
    // passed over and the wait goes on.
    const unsigned int base = in.getUpdateID() & UpdateIdBaseMask;
    // Only meaningful when namedAnswer returns true; otherwise the filter leaves the sub-type out
    // of its test.
    unsigned int answer = 0;
    const bool subTypeNamed = namedAnswer(in.getSubType(), answer);
    UpdateResponse response;
    // The filter judges the response object, not the frame it is passed, and returning false means
    // that the wait continues. It captures locals by reference, so it must not outlive this call.
    RequestResponse::run(*this, request, response, [&](const knx::cemi::Frame&) {
        const knx::UpdateClientSoftware_Response_Formatter& payload = response.getDataFormatter();
        // Only the upper 24 bits are compared, because the low octet may differ between devices:
        // for a request with 0x12345603, an answer with 0x12345607 passes and one with 0x12345703
        // does not.
        if ((payload.getUpdateID() & UpdateIdBaseMask) != base || (subTypeNamed && payload.getSubType() != answer))
            return false;
        return !sendersSet_
            || std::find(senders_.begin(), senders_.end(), response.getSrcAddress()) != senders_.end();
    });
    // Without a wrapper the exchange still succeeds, but the answer is recorded nowhere.
    if (ipCUpdateWrapper) {
        try {
            evaluate(response.getDataFormatter(), response.getSrcAddress());
        } catch (...) {
            // A failure while evaluating does not fail the exchange: runImpl still returns true,
            // and the trace is this line, written only when information logging is on.
            if (updateLogInfoEnabled())
                UPDATE_LOG_INFO("UpdateClientSoftware::runImpl() unknown exception occured !");
        }
    }
    return true;
}

void UpdateClientSoftware::evaluate(const knx::UpdateClientSoftwarePayload& response, unsigned short source)
{
    // The smart pointer takes charge of the new record at once, so an exception in one of the
    // setters below does not leak it.
    p_ICDeviceType record(CreateCDeviceClassInstance());
    record->setUpdateID(response.getUpdateID());
    record->setIndividualAddress(source);
    record->setRespErrorInd(response.getRespErrInd());

    const std::vector<unsigned char>& data = response.getData();
    // The answers do not state how long their bitmaps are, so both lengths are derived from the
    // engine's current block count, which must still be that of the area being checked.
    const int blocks = ipCUpdateWrapper->getNumBlocksTrans();
    switch (response.getSubType()) {
    case UPDATE_VERSION_RESP:
        // The fields lie back to back: 4 octets of stack pattern, five versions of 6 octets from 4
        // to 33, then five 16-bit numbers from 34 to 43, 44 octets in all. A shorter answer raises
        // no error; its missing fields read as 0.
        record->setActiveStack(helperclass::getVecFromResVec(data, 0, SIZE_ACTIVE_STACK));
        record->setBootloaderVer(helperclass::getVecFromResVec(data, 4, 6));
        record->setFlashDriverVer(helperclass::getVecFromResVec(data, 10, 6));
        record->setHwVersion(helperclass::getVecFromResVec(data, 16, 6));
        record->setStdStackVer(helperclass::getVecFromResVec(data, 22, 6));
        record->setUpdStackVer(helperclass::getVecFromResVec(data, 28, 6));
        record->setNumFlashPages(helperclass::getShortFromResVec(data, 34, 2));
        record->setSizeFlashPages(helperclass::getShortFromResVec(data, 36, 2));
        record->setFlashPagesWriteTime(helperclass::getShortFromResVec(data, 38, 2));
        record->setFlashPagesDeleteTime(helperclass::getShortFromResVec(data, 40, 2));
        record->setPosRamBlockSize(helperclass::getShortFromResVec(data, 42, 2));
        break;
    case UPDATE_STACK_TRANS_STD_RESP:
    case UPDATE_STACK_TRANS_UPD_RESP:
        record->setActiveStack(helperclass::getVecFromResVec(data, 0, SIZE_ACTIVE_STACK));
        break;
    case UPDATE_BLOCK_DATA_RESP:
    case UPDATE_CORRECT_TRANS_ERRS_RESP:
        // The number is sent most significant octet first: 01 02 is block 258.
        record->setRecvdCurrBlockNo(helperclass::getShortFromResVec(data, 0, 2));
        break;
    // The length is rounded up to whole octets: 20 blocks need (20 + 7) / 8 = 3 octets, read from
    // offset 4.
    case UPDATE_IMAGE_CHECK_RESP: {
        // Checksum (4, not read), then one bit per block.
        const std::vector<unsigned char> bitmap = helperclass::getVecFromResVec(data, 4, (blocks + 7) / 8);
        if (updateLogInfoEnabled())
            UPDATE_LOG_INFO("UpdateClientSoftware : image check bitmap " + utility::LoggerFormatter::toHex(bitmap));
        record->setBlockTransState(bitmap);
        break;
    }
    case GET_PAGE_WRITE_STATE_RESP:
        // One bit per flash page: a page of 512 octets holds four blocks of 128, so one octet
        // covers 32 blocks. 32 blocks need 1 octet, 33 need 2.
        record->setPageTransState(helperclass::getVecFromResVec(data, 0, (blocks + 31) / 32));
        break;
    // Other answers, such as that to an area start, deliver just the Update ID, the sender and the
    // indication.
    default:
        break;
    }
    // Comes last, so the engine sees only a completely filled record; if a step above throws, it
    // gets none.
    ipCUpdateWrapper->setDeviceParams(record->p_getInstance());
}

// --- views --------------------------------------------------------------------

void UpdateClientSoftware_In::setRespErrInd(unsigned char value) { service_.setProperty(UpdateClientSoftware::RespErrInd_In, value); }
// The views hold no values of their own but go to the service's properties on each call. That is
// how the values set through the view in run reach the separate view in runImpl.
unsigned char UpdateClientSoftware_In::getRespErrInd() const { return service_.getValue<unsigned char>(UpdateClientSoftware::RespErrInd_In); }
void UpdateClientSoftware_In::setSubType(unsigned int value) { service_.setProperty(UpdateClientSoftware::SubType_In, value); }
unsigned int UpdateClientSoftware_In::getSubType() const { return service_.getValue<unsigned int>(UpdateClientSoftware::SubType_In); }
void UpdateClientSoftware_In::setUpdateID(const unsigned int& value) { service_.setProperty(UpdateClientSoftware::UpdateID_In, value); }
unsigned int UpdateClientSoftware_In::getUpdateID() const { return service_.getValue<unsigned int>(UpdateClientSoftware::UpdateID_In); }
void UpdateClientSoftware_In::setWaitTime(unsigned int value) { service_.setProperty(UpdateClientSoftware::WaitTime_In, value); }
unsigned int UpdateClientSoftware_In::getWaitTime() const { return service_.getValue<unsigned int>(UpdateClientSoftware::WaitTime_In); }
void UpdateClientSoftware_In::setData(const std::vector<unsigned char>& data) { service_.setProperty(UpdateClientSoftware::Data_In, data); }
const std::vector<unsigned char>& UpdateClientSoftware_In::getData() const
{
    // Hands out a reference to the stored octets instead of a copy, so do not keep it beyond the
    // service or across a setData.
    return service_.getReference<std::vector<unsigned char>>(UpdateClientSoftware::Data_In);
}

void UpdateClientSoftware_Out::setSubType(unsigned int value) { service_.setProperty(UpdateClientSoftware::SubType_Out, value); }
unsigned int UpdateClientSoftware_Out::getSubType() const { return service_.getValue<unsigned int>(UpdateClientSoftware::SubType_Out); }
void UpdateClientSoftware_Out::setUpdateID(unsigned int value) { service_.setProperty(UpdateClientSoftware::UpdateID_Out, value); }
unsigned int UpdateClientSoftware_Out::getUpdateID() const { return service_.getValue<unsigned int>(UpdateClientSoftware::UpdateID_Out); }
void UpdateClientSoftware_Out::setData(const std::vector<unsigned char>& data) { service_.setProperty(UpdateClientSoftware::Data_Out, data); }
const std::vector<unsigned char>& UpdateClientSoftware_Out::getData() const
{
    // As with the input data, this refers to the stored property and is not a copy.
    return service_.getReference<std::vector<unsigned char>>(UpdateClientSoftware::Data_Out);
}

} // namespace services
} // namespace zadode
