#include "zadode/services/DomainAddressProgModeWrite.h"

#include "zadode/knx/AddressFormatters.h"
#include "zadode/knx/Apci.h"
#include "zadode/services/DomainAddressProgModeRead.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"
#include "zadode/services/Collection.h"

#include <algorithm>

namespace zadode {
namespace services {

const std::string DomainAddressProgModeWrite::ServiceTypeLabel = "DomainAddressProgModeWrite";

namespace {

typedef RequestTelegram<knx::apci::DomainAddress_Write, knx::DomainAddress_Formatter> Request;

const unsigned int DefaultWaitTime = 1000;
// Time the device is given to take over its new address.
const long PauseAfterWrite = 50;

} // namespace

void DomainAddressProgModeWrite::setDefaults(Service& service)
{
    service.setProperty(keys::DomainAddress_In, std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
    service.setProperty(keys::CheckOnlyOneDeviceInProgMode_In, true);
    service.setProperty(keys::ValidateWriting_In, true);
    service.setProperty(keys::WaitTime_In, DefaultWaitTime);
}

bool DomainAddressProgModeWrite::run(const std::vector<unsigned char>& domainAddress, bool checkOnlyOneDeviceInProgMode,
    bool validateWriting, unsigned int waitTime)
{
    setProperty(keys::DomainAddress_In, domainAddress);
    setProperty(keys::CheckOnlyOneDeviceInProgMode_In, checkOnlyOneDeviceInProgMode);
    setProperty(keys::ValidateWriting_In, validateWriting);
    setProperty(keys::WaitTime_In, waitTime);
    return Service::run();
}

void DomainAddressProgModeWrite::validateInputsImpl()
{
    SystemBroadcastService::validateInputsImpl();
    if (getReference<std::vector<unsigned char>>(keys::DomainAddress_In).size() != knx::SixByteArray::Size)
        throw InvalidInputParameterException(keys::DomainAddress_In);
    validateWaitTime(*this);
}

bool DomainAddressProgModeWrite::runImpl()
{
    const std::vector<unsigned char> newAddress = getReference<std::vector<unsigned char>>(keys::DomainAddress_In);
    const unsigned int waitTime = getValue<unsigned int>(keys::WaitTime_In);

    if (getValue<bool>(keys::CheckOnlyOneDeviceInProgMode_In)) {
        // Answers are counted, not devices: one device answering twice fails too.
        DomainAddressProgModeRead check(*this);
        check.run(waitTime);
        const std::size_t answers = DomainAddressProgModeRead_Out(check).getDomainAddresses().size();
        if (answers == 0)
            throw NoDeviceInProgModeException();
        if (answers > 1)
            throw MoreDevicesInProgModeException();
    }

    Request request;
    setTelegramInputs(request);
    request.getDataFormatter().setDomainAddress(knx::SixByteArray(newAddress));
    getServicePort().sendRequest(request, DefaultTimeout);
    getServicePort().sleep(PauseAfterWrite);

    if (getValue<bool>(keys::ValidateWriting_In)) {
        DomainAddressProgModeRead validate(*this);
        validate.run(waitTime);
        const std::vector<std::vector<unsigned char>>& addresses
            = DomainAddressProgModeRead_Out(validate).getDomainAddresses();
        if (std::find(addresses.begin(), addresses.end(), newAddress) == addresses.end())
            throw WriteDomainAddrFailedException();
    }
    return true;
}

} // namespace services
} // namespace zadode
