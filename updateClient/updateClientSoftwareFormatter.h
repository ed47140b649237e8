#pragma once
// Payload and telegrams of the update protocol: A_UpdateClientSoftware
// request (APCI 0x3F6, sent as L_Data.req) and response (0x3F7, received
// as L_Data.ind). Both carry, behind TPCI/APCI, the same payload:
//   respErrInd (1) | subType (4, MSB first) | updateID (4, MSB first) | data (rest)
// Numbers inside the data are the sub-type's own business (see CUpdate).

#include "zadode/knx/ApplicationTelegramScaffold.h"
#include "zadode/knx/Apci.h"
#include "zadode/knx/ByteFormatter.h"
#include "zadode/knx/Formatter.h"
#include "zadode/knx/GreedyFormatter.h"
#include "zadode/knx/UIntFormatter.h"

#include <vector>

namespace zadode {
namespace knx {

enum class UpdateApciCodes : unsigned short {
    UpdateClientSoftware_Write = apci::UpdateClientSoftware_Write,
    UpdateClientSoftware_Response = apci::UpdateClientSoftware_Response,
};

// The payload layout both directions share.
class UpdateClientSoftwarePayload : public Formatter {
public:
    UpdateClientSoftwarePayload();
    ~UpdateClientSoftwarePayload() override;

    void setRespErrInd(unsigned char value) { respErrInd_.set(value); }
    void setSubType(unsigned int value) { subType_.set(value); }
    void setUpdateID(unsigned int value) { updateID_.set(value); }
    void setData(std::vector<unsigned char> data) { data_.set(data); }
    unsigned char getRespErrInd() const { return respErrInd_.get(); }
    unsigned int getSubType() const { return subType_.get(); }
    unsigned int getUpdateID() const { return updateID_.get(); }
    const std::vector<unsigned char>& getData() const { return data_.get(); }

private:
    ByteFormatter respErrInd_;
    UIntFormatter subType_;
    UIntFormatter updateID_;
    GreedyFormatter data_;
};

class UpdateClientSoftware_Write_Formatter : public UpdateClientSoftwarePayload { };
class UpdateClientSoftware_Response_Formatter : public UpdateClientSoftwarePayload { };

// The telegram template of one UpdateApciCodes name with the formatter of the
// same name: CLASS##_Scaffold<Telegram>.
#define APPLICATION_UPDATE_TELEGRAM(CLASS)                                                                   \
    template <class Telegram>                                                                              \
    class CLASS##_Scaffold : public ApplicationTelegramScaffold<Telegram,                                  \
                                 static_cast<unsigned short>(UpdateApciCodes::CLASS), CLASS##_Formatter> { \
    };

APPLICATION_UPDATE_TELEGRAM(UpdateClientSoftware_Write)
APPLICATION_UPDATE_TELEGRAM(UpdateClientSoftware_Response)

} // namespace knx
} // namespace zadode
