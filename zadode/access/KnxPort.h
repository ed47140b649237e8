#pragma once
#include "zadode/access/AccessPort.h"
#include "zadode/access/LocalDeviceManagement.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zadode {
namespace access {

// A port to a KNX transceiver speaking cEMI: the held values of the
// transceiver, reached by cEMI local device management (each exchange waits
// up to 3000 ms for its confirmation, counted from the request's
// transmission: behind the transmit thread's queue, a request still queued
// when the line closes or the thread stops is taken back and fails at once),
// the send path with its L_Data.con wait, and the KNX RF domain filter on
// received frames.
class KnxPort : public AccessPort {
 public:
  // Layers, one bit each.
  static constexpr unsigned int LayerLink = 1;
  static constexpr unsigned int LayerBusmonitor = 2;
  static constexpr unsigned int LayerRaw = 4;
  // Wait for a local device management confirmation.
  static constexpr unsigned int LocalManagementTimeout = 3000;
  static constexpr unsigned int DefaultLDataConfirmTimeout = 200;
  // Port property holding the RF domain address (6 octets).
  static const char* const PropertyRfDomainAddress;  // "knx.rf_domain_address"

  explicit KnxPort(bool signalsOn = true);
  ~KnxPort() override;

  // Held values. Gets return a copy taken under the port's lock; a value not
  // held yet is read from the transceiver, once: a held value stays for the
  // port's life (close and a later open keep it). Before the management
  // protocol is chosen (at open or the first getLayer) a read of a value not
  // held and every write fail with code 4100. Writes are read back (4104 on
  // a difference); only then is the new value held. Only a failed
  // transmission and every failure of setLayer are recorded as the last
  // error with event 0; refusals before anything is sent, time-outs and
  // invalid confirmations reach the caller alone.
  unsigned int getLayer();
  void setLayer(unsigned int layer);
  unsigned int getSupportedLayers();
  unsigned int getMaskVersion();
  std::string getMaskVersionString();
  unsigned int getIndividualAddress();
  void setIndividualAddress(unsigned int address);
  std::vector<unsigned char> getSerialNumber();
  void setSerialNumber(const std::vector<unsigned char>& serialNumber);
  std::vector<unsigned char> getRfDomainAddress();
  // Waits for an RF discovery that holds rfDiscoveryMutex() on another
  // thread, so the discovery's restore never overwrites the new address.
  void setRfDomainAddress(const std::vector<unsigned char>& domainAddress);
  // A stop's write of the RF domain address (a discovery that is given up
  // puts its saved one back): while the transmit thread runs, the write is
  // queued once and neither its transmission nor its confirmation is awaited
  // nor is it read back, so the transmit pause never delays the stop. The
  // value is held at once (the receive filter compares with it from now
  // on); the write goes out at the thread's pace and no exchange takes its
  // confirmation for its own. Its PID follows the held mask version (70 for
  // 0x20F0, else 82): nothing is read for it. Without the transmit thread it
  // is setRfDomainAddress.
  void queueRfDomainAddress(const std::vector<unsigned char>& domainAddress);
  // Held by an RF discovery for its save, zeroing, search and restore of the
  // RF domain address: one discovery per port at a time.
  std::recursive_mutex& rfDiscoveryMutex() { return m_rfDiscoveryMutex; }

  // How long a transmission waits for the L_Data.con of an L_Data.req.
  void setLDataConfirmTimeout(unsigned int milliseconds);
  unsigned int getLDataConfirmTimeout() const;
  // With lazy confirm a missing L_Data.con is no failure of the send.
  void setLazyConfirm(bool lazy);
  bool isLazyConfirm() const;

  // Within its scope the calling thread's local device management requests
  // give up as well once `giveUp` says so (for a caller that ends its calls,
  // such as a tear-down): a request still queued for the transmit thread is
  // taken back, never sent, and fails with "Timeout"; one on the line waits
  // out its exchange. The innermost scope of a thread decides.
  class GiveUpScope {
   public:
    explicit GiveUpScope(std::function<bool()> giveUp);
    ~GiveUpScope();
    GiveUpScope(const GiveUpScope&) = delete;
    GiveUpScope& operator=(const GiveUpScope&) = delete;

   private:
    std::function<bool()> m_giveUp;
    const std::function<bool()>* m_outer;
  };

  // Port properties (octet values); false when the key is not set.
  bool getProperty(const std::string& key, std::vector<unsigned char>& value) const;

 protected:
  // Writes the cEMI message to the line (with the link's tries); throws
  // Poco::IllegalStateException "Port is not open" when the line is closed.
  // Runs `transmitted` once the transmission has ended (acknowledged, or all
  // tries made) and before it returns. With `confirmationFollows` an L_Data.con
  // is awaited next: the sender need not wake for the acknowledgement alone,
  // and `transmitted` may run on the receive thread as it takes the
  // acknowledgement, so the telegram is still reported before its
  // confirmation (see FT12_SerialPort). Returns when the transmission ended:
  // the acknowledgement's arrival, or now.
  virtual std::chrono::steady_clock::time_point writeFrame(const std::vector<unsigned char>& cemi,
                                                           bool confirmationFollows,
                                                           const std::function<void()>& transmitted) = 0;

  void txImpl(std::shared_ptr<connector::AbstractPacket> packet) override;
  // Throws what a write on the line would throw now (the line is closed or
  // was lost); returns when frames may be written.
  virtual void checkUsable() const = 0;

  // Called by the receive thread for every received cEMI message: the RF
  // domain filter, the pending management exchange, then every waiter.
  void frameReceived(std::vector<unsigned char> cemi);

  // The set-up at open, after the link reset: choose cEMI, write and read
  // back the link layer, and read the individual address and, on KNX RF, the
  // RF domain address unless they are held already.
  void initialiseTransceiver();
  // Ends a pending management exchange at once ("Port is not open"): the
  // line is closing and its confirmation cannot come.
  void abortExchange();
  // Writes the communication mode of the held layer again (after the
  // transceiver reset itself).
  void restoreCommunicationMode();

 private:
  // One local device management exchange waiting for its confirmation,
  // which the receive thread hands over (see takeConfirmation).
  struct PendingExchange;
  // A request whose exchange timed out: its confirmation may still come.
  // The transceiver answers requests in order, so once a confirmation of a
  // later request arrives, an earlier one that is still missing never will.
  struct LateConfirmation {
    unsigned char messageCode;
    std::uint16_t objectType;
    unsigned char instance;
    unsigned char propertyId;
    std::uint16_t startIndex;
    bool confirmedBy(const ldm::PropertyMessage& m) const;
  };

  void requireProtocol() const;
  std::vector<unsigned char> readProperty(std::uint16_t objectType, unsigned char pid, std::size_t length);
  void writeProperty(std::uint16_t objectType, unsigned char pid, const std::vector<unsigned char>& data);
  std::vector<unsigned char> exchange(const std::vector<unsigned char>& request, unsigned char confirmationCode);
  std::vector<unsigned char> exchangeOnce(const ldm::PropertyMessage& asked, const std::vector<unsigned char>& request,
                                          unsigned char confirmationCode);
  // Receive thread: a management confirmation for the pending exchange, or
  // the late one of an exchange that timed out (then no exchange takes it).
  void takeConfirmation(const std::vector<unsigned char>& cemi);
  // Keeps a confirmation that no exchange waits for, so that none takes it
  // for its own; with m_pendingMutex held.
  void expectLateConfirmation(const LateConfirmation& late);
  bool lineUsable() const;
  unsigned int readLayer();
  unsigned int maskVersion();
  unsigned int readIndividualAddress();
  void writeLayer(unsigned int layer);
  std::vector<unsigned char> readRfDomainAddress();
  unsigned char rfDomainPid();
  bool mediumIsRf();
  void holdRfDomainAddress(const std::vector<unsigned char>& value);

  std::atomic<bool> m_protocolChosen;
  std::atomic<unsigned int> m_ldataConfirmTimeout;
  std::atomic<bool> m_lazyConfirm;

  mutable std::mutex m_heldMutex;  // held values and properties
  std::optional<unsigned int> m_layer;
  std::optional<unsigned int> m_supportedLayers;
  std::optional<unsigned int> m_maskVersion;
  std::optional<unsigned int> m_individualAddress;
  std::optional<std::vector<unsigned char>> m_serialNumber;
  std::optional<std::vector<unsigned char>> m_rfDomainAddress;
  std::map<std::string, std::vector<unsigned char>> m_properties;

  std::mutex m_exchangeMutex;  // one local device management exchange at a time
  std::recursive_mutex m_rfDiscoveryMutex;

  // The pending exchange and the late confirmations, shared with the receive
  // thread; never held across a send or a wait.
  std::mutex m_pendingMutex;
  std::condition_variable m_pendingCv;
  PendingExchange* m_pending = nullptr;
  std::deque<LateConfirmation> m_late;
};

}  // namespace access
}  // namespace zadode
