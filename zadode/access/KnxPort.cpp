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

KnxPort::KnxPort(bool signalsOn)
    : AccessPort(signalsOn),
      m_protocolChosen(false),
      m_ldataConfirmTimeout(DefaultLDataConfirmTimeout),
      m_lazyConfirm(false) {}

KnxPort::~KnxPort() = default;

namespace {
// Set when a send inside an exchange failed: the send path has recorded that
// failure already, so the operation does not record it a second time.
thread_local bool t_sendFailureRecorded = false;
}  // namespace

template <typename Fn>
auto KnxPort::recorded(Fn&& fn) -> decltype(fn()) {
  t_sendFailureRecorded = false;
  try {
    return fn();
  } catch (const Poco::Exception& e) {
    if (!t_sendFailureRecorded) recordError(e);
    t_sendFailureRecorded = false;
    throw;
  }
}

// --- send path --------------------------------------------------------------

void KnxPort::txImpl(std::shared_ptr<connector::AbstractPacket> packet) {
  std::vector<unsigned char> bytes(packet->size());
  if (!bytes.empty()) packet->writeToBuffer(bytes.data(), static_cast<unsigned int>(bytes.size()));
  // Open before writing, so a confirmation that comes while the link is still
  // busy is not missed.
  connector::ScopedQueueConnectorRxQueue confirmations(*this, LinkLayerManagement::confirmationOf(bytes));
  try {
    writeFrame(bytes);
    packet->setDirection(connector::AbstractPacket::Transmitted);
    postPacket(packet, connector::AbstractPacket::Transmitted);
    if (bytes.empty() || bytes[0] != knx::cemi::MessageCode::L_Data_Req) return;
    try {
      LinkLayerManagement::wait_L_Data_Con(confirmations, m_ldataConfirmTimeout.load(), bytes);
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
  std::array<unsigned char, kSixOctets> field{};
  if (cemi_peek::rfDomainAddress(cemi, field)) {
    // A radio frame of a domain: it passes only with the port's own domain
    // address (with none held, every domain passes).
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_rfDomainAddress && !std::equal(field.begin(), field.end(), m_rfDomainAddress->begin())) return;
  }
  deliverReceived(std::make_shared<TelegramPacket>(std::move(cemi)));
}

// --- local device management ------------------------------------------------

void KnxPort::requireProtocol() const {
  if (!m_protocolChosen) {
    throw ProtocolNotSupportedException("Set a valid protocol, before call the local device manager.");
  }
}

std::vector<unsigned char> KnxPort::exchange(const std::vector<unsigned char>& request,
                                             unsigned char confirmationCode) {
  ldm::PropertyMessage asked;
  ldm::decode(request, asked);
  std::lock_guard<std::mutex> serial(m_exchangeMutex);
  // Under a flood of indications the queue overflows: confirmations stay.
  connector::ScopedQueueConnectorRxQueue queue(*this, [confirmationCode](const connector::AbstractPacket& p) {
    const TelegramPacket* telegram = dynamic_cast<const TelegramPacket*>(&p);
    return telegram != nullptr && telegram->size() > 0 && telegram->getBuffer()[0] == confirmationCode;
  });
  try {
    send(std::make_shared<TelegramPacket>(request));
  } catch (...) {
    t_sendFailureRecorded = true;
    throw;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(LocalManagementTimeout);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    std::shared_ptr<TelegramPacket> packet =
        left > 0 ? TelegramPacket::convert(queue.waitForPacket(static_cast<unsigned int>(left)), false) : nullptr;
    if (!packet) {
      if (Clock::now() < deadline) continue;
      throw Poco::TimeoutException();
    }
    std::vector<unsigned char> bytes = packet->getBuffer();
    ldm::PropertyMessage answer;
    if (!ldm::decode(bytes, answer) || answer.messageCode != confirmationCode || answer.objectType != asked.objectType ||
        answer.propertyId != asked.propertyId) {
      continue;  // not the confirmation of this request
    }
    return bytes;
  }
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
  const unsigned int layer = recorded([&] { return readLayer(); });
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

unsigned int KnxPort::getMaskVersion() {
  return recorded([&] { return maskVersion(); });
}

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
  const unsigned int address = recorded([&] { return readIndividualAddress(); });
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
  recorded([&] {
    requireProtocol();
    const char* const notWritten = "Individual address was not written";
    if (address > 0xFFFF) throw WriteLocalDeviceManagementException(notWritten);  // the transceiver holds 16 bits
    writeProperty(ldm::DeviceObject, ldm::PidSubnetAddress, {static_cast<unsigned char>(address >> 8)});
    writeProperty(ldm::DeviceObject, ldm::PidDeviceAddress, {static_cast<unsigned char>(address & 0xFF)});
    if (readIndividualAddress() != address) {
      throw WriteLocalDeviceManagementException(notWritten);
    }
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_individualAddress = address;
  });
}

std::vector<unsigned char> KnxPort::getSerialNumber() {
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_serialNumber) return *m_serialNumber;
  }
  std::vector<unsigned char> serial =
      recorded([&] { return readProperty(ldm::DeviceObject, ldm::PidSerialNumber, kSixOctets); });
  std::lock_guard<std::mutex> lock(m_heldMutex);
  m_serialNumber = serial;
  return serial;
}

void KnxPort::setSerialNumber(const std::vector<unsigned char>& serialNumber) {
  recorded([&] {
    requireProtocol();
    const char* const notWritten = "Serial number was not written";
    if (serialNumber.size() != kSixOctets) throw WriteLocalDeviceManagementException(notWritten);
    writeProperty(ldm::DeviceObject, ldm::PidSerialNumber, serialNumber);
    if (readProperty(ldm::DeviceObject, ldm::PidSerialNumber, kSixOctets) != serialNumber) {
      throw WriteLocalDeviceManagementException(notWritten);
    }
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_serialNumber = serialNumber;
  });
}

std::vector<unsigned char> KnxPort::readRfDomainAddress() {
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_maskVersion && *m_maskVersion == kMaskVersionAltDomain) {
      return readProperty(ldm::DeviceObject, ldm::PidDomainAddressAlt, kSixOctets);
    }
  }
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
  std::vector<unsigned char> address = recorded([&] {
    requireProtocol();
    return readRfDomainAddress();
  });
  holdRfDomainAddress(address);
  return address;
}

void KnxPort::setRfDomainAddress(const std::vector<unsigned char>& domainAddress) {
  recorded([&] {
    requireProtocol();
    const char* const notWritten = "Rf domain address was not written";
    if (domainAddress.size() != kSixOctets) throw WriteLocalDeviceManagementException(notWritten);
    const unsigned char pid = rfDomainPid();
    writeProperty(ldm::DeviceObject, pid, domainAddress);
    if (readProperty(ldm::DeviceObject, pid, kSixOctets) != domainAddress) {
      throw WriteLocalDeviceManagementException(notWritten);
    }
    holdRfDomainAddress(domainAddress);
  });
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
  getSupportedLayers();
  writeLayer(LayerLink);
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_layer = LayerLink;
  }
  const unsigned int address = readIndividualAddress();  // read again at every open
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_individualAddress = address;
  }
  if (mediumIsRf()) holdRfDomainAddress(readRfDomainAddress());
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
