#include "zadode/access/KnxPort.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/access/CemiPeek.h"
#include "zadode/access/LinkLayerManagement.h"
#include "zadode/access/LocalDeviceManagement.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/KitLog.h"
#include "zadode/connector/ScopedQueueConnectorRxQueue.h"
#include "zadode/knx/MaskVersion.h"
#include "zadode/knx/cemi/MessageCode.h"

#include <Poco/Format.h>

#include <chrono>
#include <utility>

namespace zadode {
namespace access {

namespace {
const char* const kSendLogger = "zadode.connector.QueueConnector";
const char* const kLogger = "zadode.access.KnxPort";
const unsigned int kMaskVersionAltDomain = 0x20F0;  // uses PID 70 for its RF domain address
const unsigned int kMediumRf = 0x0010;
const std::size_t kSixOctets = 6;

unsigned char layerToCommMode(unsigned int layer) {
  switch (layer) {
    case KnxPort::LayerLink: return 0;
    case KnxPort::LayerBusmonitor: return 1;
    case KnxPort::LayerRaw: return 2;
    default: throw LayerNotSupportedException();
  }
}

unsigned int commModeToLayer(unsigned char mode) {
  switch (mode) {
    case 0: return KnxPort::LayerLink;
    case 1: return KnxPort::LayerBusmonitor;
    case 2: return KnxPort::LayerRaw;
    default: throw LayerNotSupportedException();
  }
}
}  // namespace

const char* const KnxPort::PropertyRfDomainAddress = "knx.rf_domain_address";

namespace {
// The calling thread's GiveUpScope, or null.
thread_local const std::function<bool()>* t_giveUp = nullptr;
}  // namespace

KnxPort::GiveUpScope::GiveUpScope(std::function<bool()> giveUp)
    : m_giveUp(std::move(giveUp)), m_outer(t_giveUp) {
  if (m_giveUp) t_giveUp = &m_giveUp;
}

KnxPort::GiveUpScope::~GiveUpScope() { t_giveUp = m_outer; }

KnxPort::KnxPort(bool signalsOn)
    : AccessPort(signalsOn),
      m_protocolChosen(false),
      m_ldataConfirmTimeout(DefaultLDataConfirmTimeout),
      m_lazyConfirm(false) {}

KnxPort::~KnxPort() = default;

// --- send path --------------------------------------------------------------

void KnxPort::txImpl(std::shared_ptr<connector::AbstractPacket> packet) {
  std::vector<unsigned char> bytes(packet->size());
  if (!bytes.empty()) packet->writeToBuffer(bytes.data(), static_cast<unsigned int>(bytes.size()));
  // Open before writing, so a confirmation that comes while the link is still
  // busy is not missed.
  // Only octets that decode as an L_Data.req are confirmed: a lone message
  // code 0x11 is sent like any other bytes, without the wait.
  const bool confirmed = cemi_peek::isLDataRequest(bytes);
  connector::ScopedQueueConnectorRxQueue confirmations(
      *this, LinkLayerManagement::confirmationOf(bytes),
      confirmed ? connector::ScopedQueueConnectorRxQueue::Awaits::Confirmation
                : connector::ScopedQueueConnectorRxQueue::Awaits::Packets);
  // The transmitted packet's notification waits for the confirmation's, which
  // wakes the signal thread once for both; whatever ends the wait wakes it too.
  struct WakeAtEnd {
    KnxPort& port;
    bool armed = false;
    ~WakeAtEnd() {
      if (armed) port.wakeSignalThread();
    }
  } wakeAtEnd{*this};
  try {
    wakeAtEnd.armed = confirmed;
    const std::chrono::steady_clock::time_point transmitted = writeFrame(bytes, confirmed, [&] {
      packet->setDirection(connector::AbstractPacket::Transmitted);
      postPacket(packet, connector::AbstractPacket::Transmitted, !confirmed);
    });
    if (!confirmed) return;
    try {
      // The time-out counts from the end of the transmission.
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - transmitted).count();
      const long long left = static_cast<long long>(m_ldataConfirmTimeout.load()) - waited;
      LinkLayerManagement::wait_L_Data_Con(confirmations, static_cast<unsigned int>(left > 0 ? left : 0), bytes);
    } catch (const Poco::TimeoutException& e) {
      ZADODE_KIT_LOG(kSendLogger, Poco::Message::PRIO_WARNING, Poco::format("waitConfirm: %s", e.displayText()));
      postEvent(EventError);
      if (m_lazyConfirm) return;
      LDataConfirmTimeoutException failure;
      setLastError(failure.code(), failure.displayText());
      ZADODE_KIT_LOG(kSendLogger, Poco::Message::PRIO_ERROR, Poco::format("Error in txImpl, %s", failure.displayText()));
      ZADODE_KIT_LOG(kSendLogger, Poco::Message::PRIO_ERROR, failure.displayText());
      postEvent(EventError);
      throw failure;
    }
  } catch (const LDataConfirmTimeoutException&) {
    throw;
  } catch (const Poco::Exception& e) {
    ZADODE_KIT_LOG(kSendLogger, Poco::Message::PRIO_ERROR, Poco::format("Error in txImpl, %s", e.displayText()));
    recordError(e);
    throw;
  }
}

void KnxPort::setLDataConfirmTimeout(unsigned int milliseconds) { m_ldataConfirmTimeout = milliseconds; }
unsigned int KnxPort::getLDataConfirmTimeout() const { return m_ldataConfirmTimeout; }
void KnxPort::setLazyConfirm(bool lazy) { m_lazyConfirm = lazy; }
bool KnxPort::isLazyConfirm() const { return m_lazyConfirm; }

// --- receive path -----------------------------------------------------------

void KnxPort::frameReceived(std::vector<unsigned char> cemi) {
  std::optional<std::array<unsigned char, kSixOctets>> domain;
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_rfDomainAddress && m_rfDomainAddress->size() == kSixOctets) {
      domain.emplace();
      std::copy(m_rfDomainAddress->begin(), m_rfDomainAddress->end(), domain->begin());
    }
  }
  // A radio frame passes as a system broadcast or with the port's own domain
  // address (with none held, every domain passes); one the filter cannot
  // read passes never.
  switch (cemi_peek::rfDomainFilter(cemi, domain ? &*domain : nullptr)) {
    case cemi_peek::DomainVerdict::Pass:
      break;
    case cemi_peek::DomainVerdict::OtherDomain:
      return;
    case cemi_peek::DomainVerdict::Unreadable:
      ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_DEBUG, "Undecodable L_Data.ind dropped by the domain filter");
      return;
  }
  takeConfirmation(cemi);
  deliverReceived(std::make_shared<TelegramPacket>(std::move(cemi)));
}

// --- local device management ------------------------------------------------

void KnxPort::requireProtocol() const {
  if (!m_protocolChosen) {
    throw ProtocolNotSupportedException("Set a valid protocol, before call the local device manager.");
  }
}

struct KnxPort::PendingExchange {
  ldm::PropertyMessage asked;
  unsigned char confirmationCode = 0;
  std::vector<unsigned char> answer;
  bool answered = false;
  bool mismatched = false;  // a confirmation of this kind for another request
  bool aborted = false;
};

namespace {
// Late confirmations kept at most; the oldest goes first.
const std::size_t kMaxLateConfirmations = 8;

// A confirmation of the request's own property: object type, instance,
// property and start index as asked, and the asked count or 0 (negative).
bool answersRequest(const ldm::PropertyMessage& asked, const ldm::PropertyMessage& answer) {
  return answer.objectType == asked.objectType && answer.instance == asked.instance &&
         answer.propertyId == asked.propertyId && answer.startIndex == asked.startIndex &&
         (answer.elements == asked.elements || answer.elements == 0);
}
}  // namespace

bool KnxPort::LateConfirmation::confirmedBy(const ldm::PropertyMessage& m) const {
  return messageCode == m.messageCode && objectType == m.objectType && instance == m.instance &&
         propertyId == m.propertyId && startIndex == m.startIndex;
}

std::vector<unsigned char> KnxPort::exchange(const std::vector<unsigned char>& request,
                                             unsigned char confirmationCode) {
  std::lock_guard<std::mutex> serial(m_exchangeMutex);
  ldm::PropertyMessage asked;
  ldm::decode(request, asked);
  bool sameAsLate = false;
  {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    ldm::PropertyMessage answer = asked;
    answer.messageCode = confirmationCode;
    for (const LateConfirmation& late : m_late) sameAsLate = sameAsLate || late.confirmedBy(answer);
  }
  if (sameAsLate) {
    // The late confirmation of the same request could not be told from this
    // one's. The answer to a read of another property comes after it, in
    // order: once that is in, the late one has come or never will.
    ldm::PropertyMessage probe = asked;
    probe.messageCode = ldm::PropReadReq;
    probe.objectType = asked.objectType == ldm::DeviceObject && asked.propertyId == ldm::PidDeviceDescriptor
                           ? ldm::CemiServerObject
                           : ldm::DeviceObject;
    probe.propertyId = probe.objectType == ldm::DeviceObject ? ldm::PidDeviceDescriptor : ldm::PidCommMode;
    probe.instance = 1;
    probe.elements = 1;
    probe.startIndex = 1;
    probe.data.clear();
    exchangeOnce(probe, ldm::encode(probe), ldm::PropReadCon);
  }
  return exchangeOnce(asked, request, confirmationCode);
}

std::vector<unsigned char> KnxPort::exchangeOnce(const ldm::PropertyMessage& asked,
                                                 const std::vector<unsigned char>& request,
                                                 unsigned char confirmationCode) {
  PendingExchange pending;
  pending.asked = asked;
  pending.confirmationCode = confirmationCode;
  {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending = &pending;
  }
  struct Unregister {
    KnxPort& port;
    ~Unregister() {
      std::lock_guard<std::mutex> lock(port.m_pendingMutex);
      port.m_pending = nullptr;
    }
  } unregister{*this};

  // With the transmit thread the request waits for its cycle, so the wait
  // for its confirmation starts once it is on the line. A request still
  // queued when the line closes, the thread stops or the caller's scope
  // gives up is taken back, never sent: nobody would wait for its
  // confirmation.
  const std::function<bool()>* const callerGivesUp = t_giveUp;
  const auto lineGone = [&] {
    {
      std::lock_guard<std::mutex> lock(m_pendingMutex);
      if (pending.aborted) return true;
    }
    return !lineUsable() || (callerGivesUp != nullptr && (*callerGivesUp)());
  };
  switch (sendAndAwaitTransmission(std::make_shared<TelegramPacket>(request), lineGone)) {
    case Transmission::Ended:
      // The transmit thread keeps a failed write to itself: the line that
      // failed it fails the exchange, as the write would without the thread.
      checkUsable();
      break;
    case Transmission::Withdrawn:
      throw Poco::TimeoutException();
    case Transmission::GivenUp: {
      bool aborted = false;
      {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        aborted = pending.aborted;
      }
      checkUsable();
      if (aborted) throw Poco::IllegalStateException("Port is not open");
      throw Poco::TimeoutException();  // the caller gave up
    }
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(LocalManagementTimeout);
  std::unique_lock<std::mutex> lock(m_pendingMutex);
  m_pendingCv.wait_until(lock, deadline,
                         [&] { return pending.answered || pending.mismatched || pending.aborted; });
  if (pending.aborted) throw Poco::IllegalStateException("Port is not open");
  if (pending.answered) return pending.answer;
  if (pending.mismatched) throw InvalidTelegramException();
  // Its confirmation may still come: no later exchange takes it for its own.
  expectLateConfirmation(LateConfirmation{confirmationCode, asked.objectType, asked.instance, asked.propertyId,
                                          asked.startIndex});
  throw Poco::TimeoutException();
}

void KnxPort::expectLateConfirmation(const LateConfirmation& late) {
  m_late.push_back(late);
  if (m_late.size() > kMaxLateConfirmations) m_late.pop_front();
}

void KnxPort::takeConfirmation(const std::vector<unsigned char>& cemi) {
  if (cemi.empty() || (cemi[0] != ldm::PropReadCon && cemi[0] != ldm::PropWriteCon)) return;
  ldm::PropertyMessage m;
  if (!ldm::decode(cemi, m)) return;
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  for (auto it = m_late.begin(); it != m_late.end(); ++it) {
    if (it->confirmedBy(m)) {
      // This one came late; those before it never will.
      m_late.erase(m_late.begin(), it + 1);
      ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_DEBUG, "Late confirmation of a timed-out exchange skipped");
      return;
    }
  }
  m_late.clear();  // the answer to a later request: the missing ones are lost
  PendingExchange* p = m_pending;
  if (p == nullptr || p->answered || p->mismatched || p->aborted || m.messageCode != p->confirmationCode) return;
  // The confirmation of a write is not examined: its read-back decides.
  if (m.messageCode == ldm::PropWriteCon || answersRequest(p->asked, m)) {
    p->answer = cemi;
    p->answered = true;
  } else {
    p->mismatched = true;
  }
  m_pendingCv.notify_all();
}

bool KnxPort::lineUsable() const {
  try {
    checkUsable();
    return true;
  } catch (const Poco::Exception&) {
    return false;
  }
}

void KnxPort::abortExchange() {
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  if (m_pending != nullptr) m_pending->aborted = true;
  m_pendingCv.notify_all();
}

namespace {
// One element from start index 1 of instance 1: every value the port holds.
ldm::PropertyMessage singleElement(unsigned char code, std::uint16_t objectType, unsigned char pid) {
  ldm::PropertyMessage m;
  m.messageCode = code;
  m.objectType = objectType;
  m.instance = 1;
  m.propertyId = pid;
  m.elements = 1;
  m.startIndex = 1;
  return m;
}
}  // namespace

std::vector<unsigned char> KnxPort::readProperty(std::uint16_t objectType, unsigned char pid, std::size_t length) {
  requireProtocol();
  ldm::PropertyMessage answer;
  ldm::decode(exchange(ldm::encode(singleElement(ldm::PropReadReq, objectType, pid)), ldm::PropReadCon), answer);
  if (answer.elements == 0) {
    throw InvalidTelegramException("Negative response: " + ldm::errorText(answer.data.empty() ? 0 : answer.data[0]));
  }
  if (answer.instance != 1 || answer.elements != 1 || answer.startIndex != 1 || answer.data.size() != length) {
    throw InvalidTelegramException();
  }
  return answer.data;
}

void KnxPort::writeProperty(std::uint16_t objectType, unsigned char pid, const std::vector<unsigned char>& data) {
  requireProtocol();
  ldm::PropertyMessage request = singleElement(ldm::PropWriteReq, objectType, pid);
  request.data = data;
  exchange(ldm::encode(request), ldm::PropWriteCon);  // the read-back decides
}

unsigned int KnxPort::readLayer() {
  return commModeToLayer(readProperty(ldm::CemiServerObject, ldm::PidCommMode, 1)[0]);
}

void KnxPort::writeLayer(unsigned int layer) {
  requireProtocol();
  const unsigned char mode = layerToCommMode(layer);
  writeProperty(ldm::CemiServerObject, ldm::PidCommMode, {mode});
  const std::vector<unsigned char> back = readProperty(ldm::CemiServerObject, ldm::PidCommMode, 1);
  if (back[0] != mode) throw WriteLocalDeviceManagementException("Layer was not written");
}

unsigned int KnxPort::getLayer() {
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_layer) return *m_layer;
  }
  m_protocolChosen = true;  // cEMI is the only protocol; choosing it needs no exchange
  const unsigned int layer = readLayer();
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_layer = layer;
  return layer;
}

void KnxPort::setLayer(unsigned int layer) {
  const unsigned int supported = getSupportedLayers();
  if ((layer & ~supported) != 0) {
    LayerNotSupportedException refused(std::to_string(layer));
    recordError(refused);
    throw refused;
  }
  std::optional<unsigned int> remembered;
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    remembered = m_layer;
    m_layer = layer;
  }
  try {
    writeLayer(layer);
  } catch (const Poco::Exception& e) {
    {
      std::lock_guard<std::mutex> lock(m_heldMutex);
      m_layer = remembered;
    }
    recordError(e);
    throw;
  }
}

unsigned int KnxPort::getSupportedLayers() {
  std::lock_guard<std::mutex> lock(m_heldMutex);
  if (!m_supportedLayers) m_supportedLayers = LayerLink;  // FT1.2 serves the link layer alone
  return *m_supportedLayers;
}

unsigned int KnxPort::getMaskVersion() { return maskVersion(); }

unsigned int KnxPort::maskVersion() {
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_maskVersion) return *m_maskVersion;
  }
  const std::vector<unsigned char> data = readProperty(ldm::DeviceObject, ldm::PidDeviceDescriptor, 2);
  const unsigned int version = (static_cast<unsigned int>(data[0]) << 8) | data[1];
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_maskVersion = version;
  return version;
}

std::string KnxPort::getMaskVersionString() { return knx::MaskVersion::getDescription(getMaskVersion()); }

unsigned int KnxPort::getIndividualAddress() {
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_individualAddress) return *m_individualAddress;
  }
  const unsigned int address = readIndividualAddress();
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_individualAddress = address;
  return address;
}

unsigned int KnxPort::readIndividualAddress() {
  const unsigned char subnet = readProperty(ldm::DeviceObject, ldm::PidSubnetAddress, 1)[0];
  const unsigned char device = readProperty(ldm::DeviceObject, ldm::PidDeviceAddress, 1)[0];
  return (static_cast<unsigned int>(subnet) << 8) | device;
}

void KnxPort::setIndividualAddress(unsigned int address) {
  requireProtocol();
  const char* const notWritten = "Individual address was not written";
  if (address > 0xFFFF) throw WriteLocalDeviceManagementException(notWritten);  // the transceiver holds 16 bits
  writeProperty(ldm::DeviceObject, ldm::PidSubnetAddress, {static_cast<unsigned char>(address >> 8)});
  writeProperty(ldm::DeviceObject, ldm::PidDeviceAddress, {static_cast<unsigned char>(address & 0xFF)});
  if (readIndividualAddress() != address) throw WriteLocalDeviceManagementException(notWritten);
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_individualAddress = address;
}

std::vector<unsigned char> KnxPort::getSerialNumber() {
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_serialNumber) return *m_serialNumber;
  }
  std::vector<unsigned char> serial = readProperty(ldm::DeviceObject, ldm::PidSerialNumber, kSixOctets);
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_serialNumber = serial;
  return serial;
}

void KnxPort::setSerialNumber(const std::vector<unsigned char>& serialNumber) {
  requireProtocol();
  const char* const notWritten = "Serial number was not written";
  if (serialNumber.size() != kSixOctets) throw WriteLocalDeviceManagementException(notWritten);
  writeProperty(ldm::DeviceObject, ldm::PidSerialNumber, serialNumber);
  if (readProperty(ldm::DeviceObject, ldm::PidSerialNumber, kSixOctets) != serialNumber) {
    throw WriteLocalDeviceManagementException(notWritten);
  }
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_serialNumber = serialNumber;
}

std::vector<unsigned char> KnxPort::readRfDomainAddress() {
  bool alternative = false;
  {
    // Only the look-up is under the lock: the receive thread needs it for
    // every radio frame, and the exchange's confirmation is one of them.
    std::lock_guard<std::mutex> lock(m_heldMutex);
    alternative = m_maskVersion && *m_maskVersion == kMaskVersionAltDomain;
  }
  if (alternative) return readProperty(ldm::DeviceObject, ldm::PidDomainAddressAlt, kSixOctets);
  try {
    return readProperty(ldm::DeviceObject, ldm::PidRfDomainAddress, kSixOctets);
  } catch (const InvalidTelegramException&) {
    // Some RF interfaces keep their domain address in PID 70 instead.
    if (maskVersion() != kMaskVersionAltDomain) throw;
    return readProperty(ldm::DeviceObject, ldm::PidDomainAddressAlt, kSixOctets);
  }
}

unsigned char KnxPort::rfDomainPid() {
  try {
    return maskVersion() == kMaskVersionAltDomain ? ldm::PidDomainAddressAlt : ldm::PidRfDomainAddress;
  } catch (const Poco::Exception&) {
    return ldm::PidRfDomainAddress;
  }
}

void KnxPort::holdRfDomainAddress(const std::vector<unsigned char>& value) {
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_rfDomainAddress = value;
  m_properties[PropertyRfDomainAddress] = value;
}

std::vector<unsigned char> KnxPort::getRfDomainAddress() {
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_rfDomainAddress) return *m_rfDomainAddress;
  }
  requireProtocol();
  std::vector<unsigned char> address = readRfDomainAddress();
  holdRfDomainAddress(address);
  return address;
}

void KnxPort::setRfDomainAddress(const std::vector<unsigned char>& domainAddress) {
  std::lock_guard<std::recursive_mutex> discovery(m_rfDiscoveryMutex);
  requireProtocol();
  const char* const notWritten = "Rf domain address was not written";
  if (domainAddress.size() != kSixOctets) throw WriteLocalDeviceManagementException(notWritten);
  const unsigned char pid = rfDomainPid();
  writeProperty(ldm::DeviceObject, pid, domainAddress);
  if (readProperty(ldm::DeviceObject, pid, kSixOctets) != domainAddress) {
    throw WriteLocalDeviceManagementException(notWritten);
  }
  holdRfDomainAddress(domainAddress);
}

void KnxPort::queueRfDomainAddress(const std::vector<unsigned char>& domainAddress) {
  if (!isTxThreadRunning()) {
    setRfDomainAddress(domainAddress);
    return;
  }
  std::lock_guard<std::recursive_mutex> discovery(m_rfDiscoveryMutex);
  requireProtocol();
  if (domainAddress.size() != kSixOctets) throw WriteLocalDeviceManagementException("Rf domain address was not written");
  ldm::PropertyMessage request = singleElement(ldm::PropWriteReq, ldm::DeviceObject, ldm::PidRfDomainAddress);
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_maskVersion && *m_maskVersion == kMaskVersionAltDomain) request.propertyId = ldm::PidDomainAddressAlt;
  }
  request.data = domainAddress;
  {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    expectLateConfirmation(LateConfirmation{ldm::PropWriteCon, request.objectType, request.instance,
                                            request.propertyId, request.startIndex});
  }
  // Should the thread stop meanwhile, send() writes it here, still unawaited.
  send(std::make_shared<TelegramPacket>(ldm::encode(request)));
  holdRfDomainAddress(domainAddress);
}

bool KnxPort::getProperty(const std::string& key, std::vector<unsigned char>& value) const {
  std::lock_guard<std::mutex> lock(m_heldMutex);
  auto it = m_properties.find(key);
  if (it == m_properties.end()) return false;
  value = it->second;
  return true;
}

bool KnxPort::mediumIsRf() {
  try {
    const std::vector<unsigned char> types = readProperty(ldm::CemiServerObject, ldm::PidMediumType, 2);
    return (((static_cast<unsigned int>(types[0]) << 8) | types[1]) & kMediumRf) != 0;
  } catch (const Poco::Exception& e) {
    // No media types: the mask version's medium (0x2xxx is KNX RF) decides.
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   "Media types not readable (" + e.displayText() + "), using the mask version");
    return (maskVersion() & 0xF000) == 0x2000;
  }
}

void KnxPort::initialiseTransceiver() {
  m_protocolChosen = true;
  {
    // The transceiver's link was reset: no confirmation of before is coming.
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_late.clear();
  }
  getSupportedLayers();
  writeLayer(LayerLink);
  bool addressHeld = false;
  bool domainHeld = false;
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_layer = LayerLink;
    addressHeld = m_individualAddress.has_value();
    domainHeld = m_rfDomainAddress.has_value();
  }
  // Held values are read once: a later open keeps them.
  if (!addressHeld) {
    const unsigned int address = readIndividualAddress();
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (!m_individualAddress) m_individualAddress = address;
  }
  if (!domainHeld && mediumIsRf()) holdRfDomainAddress(readRfDomainAddress());
}

void KnxPort::restoreCommunicationMode() {
  unsigned int layer = LayerLink;
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_layer && *m_layer != 0) layer = *m_layer;
  }
  try {
    writeLayer(layer);
  } catch (const Poco::Exception& e) {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                   "Communication mode not written again after a transceiver reset: " + e.displayText());
  }
}

}  // namespace access
}  // namespace zadode
