/*
 * Binds the payload's four fields to the formatter base in wire order; the greedy data must stay
 * last.
 */
#include "updateClient/updateClientSoftwareFormatter.h"

namespace zadode {
namespace knx {

UpdateClientSoftwarePayload::UpdateClientSoftwarePayload()
{
    addFormatter(&respErrInd_);
    addFormatter(&subType_);
    addFormatter(&updateID_);
    addFormatter(&data_);
}

UpdateClientSoftwarePayload::~UpdateClientSoftwarePayload() = default;

} // namespace knx
} // namespace zadode
