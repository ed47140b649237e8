/*
 * Collects the devices whose domain address lies in a given range, narrowed by a type value. run()
 * stores the four inputs, validateInputsImpl() checks each of them and the order of the range, and
 * runImpl() turns them into one request. DomainAddressAnswers then sends it and stores the
 * answers, as it does for DomainAddressProgModeRead.
 */
#include "zadode/services/DomainAddressSelectiveRead.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/Collection.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/detail/AddressServices.h"
#include "zadode/services/detail/DomainAddressAnswers.h"

namespace zadode {
namespace services {

const std::string DomainAddressSelectiveRead::ServiceTypeLabel = "DomainAddressSelectiveRead";

namespace {

typedef RequestTelegram<knx::apci::DomainAddressSelective_Read, knx::DomainAddressSelective_Read_Formatter> Request;

} // namespace

void DomainAddressSelectiveRead::setDefaults(Service& service)
{
    service.setProperty(keys::Type_In, static_cast<unsigned char>(2));
    // The default range runs from six 00 bytes to six FF bytes, so it covers every possible
    // address and passes the order check.
    service.setProperty(keys::StartDomainAddress_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::EndDomainAddress_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0xFF));
    service.setProperty(keys::WaitTime_In, DefaultCollectionWaitTime);
    detail::DomainAddressAnswers().store(service);
}

bool DomainAddressSelectiveRead::run(unsigned char type, const std::vector<unsigned char>& startDomainAddress,
    const std::vector<unsigned char>& endDomainAddress, unsigned int waitTime)
{
    setProperty(keys::Type_In, type);
    setProperty(keys::StartDomainAddress_In, startDomainAddress);
    setProperty(keys::EndDomainAddress_In, endDomainAddress);
    setProperty(keys::WaitTime_In, waitTime);
    return Service::run();
}

void DomainAddressSelectiveRead::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    const unsigned char type = getValue<unsigned char>(keys::Type_In);
    // Only 1 and 2 are accepted; 0, 3 or 255 throws with the type key.
    if (type != 1 && type != 2)
        throw InvalidInputParameterException(keys::Type_In);
    detail::validateSixByteInput(*this, keys::StartDomainAddress_In);
    detail::validateSixByteInput(*this, keys::EndDomainAddress_In);
    // Read only after both length checks, because vector comparison also ranks vectors of
    // different lengths. With start 00 00 00 00 01 00 and end 00 00 00 00 00 FF, the fifth byte
    // decides: 00 is less than 01, so end is below start and the range is rejected, although its
    // last byte is larger.
    const std::vector<unsigned char>& start = getReference<std::vector<unsigned char>>(keys::StartDomainAddress_In);
    const std::vector<unsigned char>& end = getReference<std::vector<unsigned char>>(keys::EndDomainAddress_In);
    // Byte-wise from the most significant byte; an equal range is one address.
    if (end < start)
        throw InvalidInputParameterException(keys::StartDomainAddress_In);
    validateWaitTime(*this);
}

bool DomainAddressSelectiveRead::runImpl()
{
    Request request;
    setTelegramInputs(request);
    // A reference into the request, so the setters below change the telegram that collect() gets.
    knx::DomainAddressSelective_Read_Formatter& payload = request.getDataFormatter();
    payload.setType(getValue<unsigned char>(keys::Type_In));
    payload.setStartDomainAddress(
        knx::SixByteArray(getReference<std::vector<unsigned char>>(keys::StartDomainAddress_In)));
    payload.setEndDomainAddress(knx::SixByteArray(getReference<std::vector<unsigned char>>(keys::EndDomainAddress_In)));

    detail::DomainAddressAnswers::collect(*this, request);
    return true;
}

} // namespace services
} // namespace zadode
