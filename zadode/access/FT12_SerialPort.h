#pragma once
#include "zadode/access/FT12Frame.h"
#include "zadode/access/KnxPort.h"
#include "zadode/access/SerialLine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zadode {
namespace connector {
class CallbackThread;
}

namespace access {

// The KNX port on an FT1.2 serial line to a cEMI transceiver (KNX RF).
//
// open: event 1; the device at 19200 8E1; the receive thread ("Rx"); the
// FT1.2 reset; cEMI with the link layer written and read back; the
// individual address and, on KNX RF, the RF domain address read and held;
// event 2. Each frame is sent up to 4 times, waiting 300 ms for the
// acknowledgement. The receive thread acknowledges every valid frame before
// it handles it, unless the signal slots have fallen behind: then it leaves
// the frame unacknowledged (flow control, QueueConnector::mayReceive) and
// the transceiver repeats it. It drops repeats (same frame-count bit and
// content as the last frame taken; after a reset from the transceiver, also
// bit 0 and the content of the last L_Data frame taken before the reset,
// until a new L_Data frame is taken), writes the
// communication mode again after a reset from the transceiver, and
// resynchronises on garbage. When the line goes away the thread ends, event 0
// is raised and sends fail with AccessPortException until close and a new
// open.
class FT12_SerialPort : public KnxPort {
 public:
  explicit FT12_SerialPort(bool signalsOn = true);
  // Ends signal delivery, the transmit thread and the line (without events).
  ~FT12_SerialPort() override;

  // Opens the line unless it is open already (then nothing happens and the
  // name of the open device is kept). Failures raise event 0, are recorded as
  // the last error and reach the caller with their class kept; the line is
  // then closed and the failed name is kept.
  void open(const std::string& deviceName);
  std::string getSerialDeviceName() const;

  // FT1.2 timing.
  static constexpr unsigned int AckTimeout = 300;
  static constexpr unsigned int SendTries = 4;
  static constexpr unsigned int ResetAckTimeout = 150;
  static constexpr unsigned int ResetTries = 4;

 protected:
  std::chrono::steady_clock::time_point writeFrame(const std::vector<unsigned char>& cemi,
                                                   bool confirmationFollows,
                                                   const std::function<void()>& transmitted) override;
  void closeImpl() override;
  void checkUsable() const override;

 private:
  void receiveLoop(connector::CallbackThread& self);
  void handleItem(const ft12::Item& item);
  void writeRaw(const std::vector<unsigned char>& bytes);
  void sendAck();
  bool waitAck(unsigned long seen, unsigned int milliseconds, bool untilFrame = false);
  void noteFrame();
  unsigned long ackCount();
  void noteAck();
  void resetLink();
  void lineLost();
  void scheduleCommunicationModeRestore();

  mutable std::mutex m_nameMutex;
  std::string m_deviceName;

  SerialLine m_line;
  std::unique_ptr<connector::CallbackThread> m_rxThread;
  std::mutex m_restoreMutex;
  std::unique_ptr<connector::CallbackThread> m_restoreThread;
  bool m_restoreBusy = false;   // its write is under way
  bool m_restoreAgain = false;  // a reset came meanwhile: write once more

  std::atomic<bool> m_usable;  // frames may be written
  std::atomic<bool> m_lost;    // the line went away under the port
  std::mutex m_senderMutex;    // one FT1.2 sender at a time: frame, tries, acknowledgement
  std::mutex m_writeMutex;     // one write on the line at a time (senders and acknowledgements)
  std::atomic<bool> m_txFcb;   // frame-count bit of the next host frame

  std::mutex m_ackMutex;
  std::condition_variable m_ackCv;
  unsigned long m_ackCount;
  std::chrono::steady_clock::time_point m_ackTime;  // of the last acknowledgement
  unsigned long m_frameCount;  // data frames received
  bool m_ackWaitUntilFrame;    // the sender waits for the acknowledgement and the frame after it
  const std::function<void()>* m_onAck;  // the sender's report, run by the receive thread at the acknowledgement
  bool m_ackReported;                    // it ran

  // Receive state, used by the receive thread only.
  ft12::Parser m_parser;
  bool m_haveLast;
  bool m_lastFcb;
  std::vector<unsigned char> m_lastData;
  std::optional<std::vector<unsigned char>> m_lastLData;  // the last L_Data frame taken
  // Since a reset from the transceiver and until the next new L_Data frame:
  // the L_Data frame whose repetition may still come.
  std::optional<std::vector<unsigned char>> m_repeatAfterReset;
  unsigned long m_withheld;  // frames left unacknowledged since the last one taken
};

}  // namespace access
}  // namespace zadode
