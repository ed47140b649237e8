#include "services/FindUnconfiguredDevices.h"

#include "zadode/access/KnxPort.h"
#include "zadode/knx/Apci.h"
#include "zadode/knx/PropertyValueFormatters.h"
#include "zadode/knx/SixByteArray.h"
#include "zadode/services/Collection.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/ServicesException.h"
#include "zadode/services/Telegrams.h"

#include <Poco/Exception.h>

#include <mutex>

namespace zadode {
namespace services {

const std::string FindUnconfiguredDevices::ServiceTypeLabel = "FindUnconfiguredDevices";
const std::string FindUnconfiguredDevices::MediumType_In = "input.MediumType";
const std::string FindUnconfiguredDevices::WaitTime_In = "input.WaitTime";
const std::string FindUnconfiguredDevices::SerialNumbers_Out = "output.SerialNumbers";

namespace {

typedef RequestTelegram<knx::apci::PropertyValue_Read, knx::PropertyValue_Read_Formatter> Request;
typedef ResponseTelegram<knx::apci::PropertyValue_Response, knx::PropertyValue_Data_Formatter> Response;

const unsigned short RfDefaultIndividualAddress = 0x05FF;
const unsigned short Tp1DefaultIndividualAddress = 0x02FF;
const unsigned char DeviceObjectIndex = 0;
const unsigned char SerialNumberPropertyId = 11;

// How often a discovery waiting for the port's discovery lock tries again.
const long LockPollInterval = 20; // milliseconds

} // namespace

FindUnconfiguredDevices::~FindUnconfiguredDevices() = default;

void FindUnconfiguredDevices::setDefaults(Service& service)
{
    service.setProperty(MediumType_In, MediumRf);
    service.setProperty(WaitTime_In, DefaultWaitTime);
    service.setProperty(SerialNumbers_Out, ByteLists());
}

bool FindUnconfiguredDevices::run(unsigned short mediumType, unsigned int waitTime)
{
    FindUnconfiguredDevices_In in(*this);
    in.setMediumType(mediumType);
    in.setWaitTime(waitTime);
    return Service::run();
}

bool FindUnconfiguredDevices::runFindTpDevices(unsigned int waitTime)
{
    return run(MediumTp1, waitTime);
}

bool FindUnconfiguredDevices::runFindRfDevices(unsigned int waitTime)
{
    return run(MediumRf, waitTime);
}

bool FindUnconfiguredDevices::isRf() const
{
    return getValue<unsigned short>(MediumType_In) == MediumRf;
}

unsigned short FindUnconfiguredDevices::getMediumSpecifiedIndividualAddress() const
{
    return isRf() ? RfDefaultIndividualAddress : Tp1DefaultIndividualAddress;
}

void FindUnconfiguredDevices::saveLocalDomainAddress()
{
    if (isRf())
        localDomainAddress_ = getServicePort().getAccessPort().getRfDomainAddress();
}

void FindUnconfiguredDevices::setDefaultLocalDomainAddress()
{
    if (isRf())
        getServicePort().getAccessPort().setRfDomainAddress(std::vector<unsigned char>(knx::SixByteArray::Size, 0x00));
}

void FindUnconfiguredDevices::restoreLocalDomainAddress()
{
    if (!isRf())
        return;
    ServicePort& servicePort = getServicePort();
    access::KnxPort& port = servicePort.getAccessPort();
    if (!servicePort.isClosed() && !servicePort.isCancelled()) {
        try {
            port.setRfDomainAddress(localDomainAddress_);
            return;
        } catch (const Poco::TimeoutException&) {
            if (!givenUp_)
                throw;
            // Given up for a stop that came meanwhile: written back as a stop's.
        }
    }
    // A stop's own frame: queued once behind the transmit thread's pause and
    // not awaited (without the thread the write and its read-back run here).
    port.queueRfDomainAddress(localDomainAddress_);
}

void FindUnconfiguredDevices::validateInputsImpl()
{
    Service::validateInputsImpl();
    const unsigned short medium = getValue<unsigned short>(MediumType_In);
    if (medium != MediumTp1 && medium != MediumRf)
        throw InvalidInputParameterException(MediumType_In);
    validateWaitTime(*this);
}

bool FindUnconfiguredDevices::runImpl()
{
    ServicePort& servicePort = getServicePort();
    access::KnxPort& port = servicePort.getAccessPort();
    std::unique_lock<std::recursive_mutex> discovery(port.rfDiscoveryMutex(), std::defer_lock);
    if (isRf()) {
        // One discovery per port: save, zero, search and restore are one
        // critical section, so two discoveries never leave the zero address.
        while (!discovery.try_lock())
            servicePort.sleep(LockPollInterval); // a cancel ends it at once
    }
    // A stop (this service port closed or cancelled) gives up the local
    // management exchange under way: a request still queued behind the
    // transmit thread's pause is taken back, never sent.
    givenUp_ = false;
    access::KnxPort::GiveUpScope giveUp([this, &servicePort] {
        if (servicePort.isClosed() || servicePort.isCancelled())
            givenUp_ = true;
        return givenUp_;
    });
    saveLocalDomainAddress();
    try {
        setDefaultLocalDomainAddress();
        findDevices();
    } catch (const Poco::TimeoutException&) {
        restoreLocalDomainAddress(); // a failure here replaces the first one
        if (givenUp_)
            throw OperationCancelledException();
        throw;
    } catch (...) {
        restoreLocalDomainAddress(); // a failure here replaces the first one
        throw;
    }
    restoreLocalDomainAddress();
    FindUnconfiguredDevices_Out(*this).setSerialNumbers(serialNumbers_);
    return true;
}

void FindUnconfiguredDevices::findDevices()
{
    serialNumbers_.clear();
    Request request;
    setTelegramInputs(request);
    request.setDestAddress(getMediumSpecifiedIndividualAddress());
    knx::PropertyValue_Read_Formatter& payload = request.getDataFormatter();
    payload.setObjectIndex(DeviceObjectIndex);
    payload.setPropertyId(SerialNumberPropertyId);
    payload.setNumberOfElements(1);
    payload.setStartIndex(1);
    collectTelegrams(*this, request, getValue<unsigned int>(WaitTime_In),
        [this](const std::vector<unsigned char>& cemi) { onRxPacket(cemi); });
}

void FindUnconfiguredDevices::onRxPacket(const std::vector<unsigned char>& cemi)
{
    Response answer;
    answer.read(cemi);
    const knx::PropertyValue_Data_Formatter& data = answer.getDataFormatter();
    if (!answer.isValid() || data.getNumberOfElements() != 1 || data.getData().size() != knx::SixByteArray::Size)
        return;
    serialNumbers_.push_back(data.getData());
}

} // namespace services
} // namespace zadode
