#include "zadode/access/FT12_SerialPort.h"

#include "zadode/access/AccessPortException.h"
#include "zadode/connector/CallbackThread.h"
#include "zadode/connector/KitLog.h"
#include "zadode/knx/cemi/MessageCode.h"

#include <Poco/Format.h>

#include <chrono>

namespace zadode {
namespace access {

namespace {
const char* const kLogger = "zadode.access.FT12_SerialPort";
const char* const kRxThreadName = "Rx";
const char* const kRestoreThreadName = "CommMode";
// A frame whose bytes stop coming for this long is given up (resync).
const int kInterByteTimeout = 100;

// The link's own traffic, as opposed to local device management.
bool isLData(const std::vector<unsigned char>& cemi) {
  namespace code = knx::cemi::MessageCode;
  return !cemi.empty() && (cemi[0] == code::L_Data_Ind || cemi[0] == code::L_Data_Con || cemi[0] == code::L_Data_Req);
}
}  // namespace

FT12_SerialPort::FT12_SerialPort(bool signalsOn)
    : KnxPort(signalsOn),
      m_usable(false),
      m_lost(false),
      m_txFcb(true),
      m_ackCount(0),
      m_frameCount(0),
      m_ackWaitUntilFrame(false),
      m_onAck(nullptr),
      m_ackReported(false),
      m_haveLast(false),
      m_lastFcb(false),
      m_withheld(0) {}

FT12_SerialPort::~FT12_SerialPort() {
  // The last holder let go: close quietly, nobody listens for the events.
  shutdownSignals();
  shutdownTxThread();
  try {
    std::lock_guard<std::mutex> lock(m_openMutex);
    closeImpl();
  } catch (...) {
  }
}

std::string FT12_SerialPort::getSerialDeviceName() const {
  std::lock_guard<std::mutex> lock(m_nameMutex);
  return m_deviceName;
}

void FT12_SerialPort::open(const std::string& deviceName) {
  std::lock_guard<std::mutex> lock(m_openMutex);
  if (isOpen()) return;  // the open line keeps its name
  {
    std::lock_guard<std::mutex> nameLock(m_nameMutex);
    m_deviceName = deviceName;
  }
  closeImpl();  // what is left of a line that went away
  postEvent(EventOpening);
  try {
    QuietErrors quiet;  // the open records its failure once, below
    m_line.open(deviceName);
    m_parser.reset();
    m_haveLast = false;
    m_lastLData.reset();
    m_repeatAfterReset.reset();
    m_lost = false;
    m_usable = true;
    m_rxThread.reset(
        new connector::CallbackThread(kRxThreadName, [this](connector::CallbackThread& self) { receiveLoop(self); }));
    m_rxThread->start();
    resetLink();
    initialiseTransceiver();
  } catch (const Poco::Exception& e) {
    closeImpl();
    recordError(e);
    throw;
  } catch (...) {
    closeImpl();
    postEvent(EventError);
    throw;
  }
  setLineUp(true);
  postEvent(EventOpened);
}

void FT12_SerialPort::closeImpl() {
  m_usable = false;
  setLineUp(false);
  m_ackCv.notify_all();
  if (m_rxThread) {
    m_rxThread->requestStop();
    m_line.wake();
    m_rxThread->join();
    m_rxThread.reset();
  }
  // A pending management exchange (the communication-mode thread's, or a
  // caller's) ends now instead of waiting out its confirmation time-out.
  abortExchange();
  std::unique_ptr<connector::CallbackThread> restore;
  {
    std::lock_guard<std::mutex> lock(m_restoreMutex);
    restore = std::move(m_restoreThread);
  }
  restore.reset();  // joins: its exchange was ended above or fails on the unusable line
  std::lock_guard<std::mutex> lock(m_writeMutex);
  m_line.close();
  m_parser.reset();
  m_lost = false;
}

// --- sending ----------------------------------------------------------------

void FT12_SerialPort::checkUsable() const {
  if (m_usable) return;
  if (m_lost) throw AccessPortException("Serial line lost");
  throw Poco::IllegalStateException("Port is not open");
}

void FT12_SerialPort::writeRaw(const std::vector<unsigned char>& bytes) {
  std::lock_guard<std::mutex> lock(m_writeMutex);
  if (!m_line.write(bytes.data(), bytes.size())) throw AccessPortException("Serial line not writable");
}

unsigned long FT12_SerialPort::ackCount() {
  std::lock_guard<std::mutex> lock(m_ackMutex);
  return m_ackCount;
}

void FT12_SerialPort::noteAck() {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(m_ackMutex);
    ++m_ackCount;
    m_ackTime = std::chrono::steady_clock::now();
    wake = !m_ackWaitUntilFrame;
    if (m_onAck != nullptr && !m_ackReported) {
      m_ackReported = true;
      (*m_onAck)();  // queues the transmitted packet ahead of the confirmation that follows
    }
  }
  if (wake) m_ackCv.notify_all();
}

void FT12_SerialPort::noteFrame() {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(m_ackMutex);
    ++m_frameCount;
    wake = m_ackWaitUntilFrame;
  }
  if (wake) m_ackCv.notify_all();
}

// With `untilFrame` the sender is woken by the first data frame after the
// acknowledgement (the L_Data.con it waits for next, already in its queue),
// not by the acknowledgement itself: one wake-up per request instead of two.
// Without such a frame the wait ends after `milliseconds` all the same.
bool FT12_SerialPort::waitAck(unsigned long seen, unsigned int milliseconds, bool untilFrame) {
  std::unique_lock<std::mutex> lock(m_ackMutex);
  m_ackWaitUntilFrame = untilFrame;
  const unsigned long frames = m_frameCount;
  m_ackCv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
    return !m_usable || (m_ackCount != seen && (!untilFrame || m_frameCount != frames));
  });
  m_ackWaitUntilFrame = false;
  return m_ackCount != seen;
}

std::chrono::steady_clock::time_point FT12_SerialPort::writeFrame(const std::vector<unsigned char>& cemi,
                                                                  bool confirmationFollows,
                                                                  const std::function<void()>& transmitted) {
  if (cemi.size() > ft12::MaxDataLength) throw AccessPortException("Telegram too long for an FT1.2 frame");
  std::lock_guard<std::mutex> sender(m_senderMutex);
  checkUsable();
  const std::vector<unsigned char> frame =
      ft12::encodeVariable(m_txFcb ? ft12::HostDataFcb1 : ft12::HostDataFcb0, cemi);
  {
    std::lock_guard<std::mutex> lock(m_ackMutex);
    m_onAck = confirmationFollows ? &transmitted : nullptr;
    m_ackReported = false;
  }
  // Whatever ends the tries, the report is made once, and never after return.
  struct ReportOnce {
    FT12_SerialPort& port;
    const std::function<void()>& report;
    bool ended = false;
    bool take() {
      std::lock_guard<std::mutex> lock(port.m_ackMutex);
      port.m_onAck = nullptr;
      return !port.m_ackReported;
    }
    ~ReportOnce() {
      try {
        if (!ended) take();
      } catch (...) {
      }
    }
  } once{*this, transmitted};
  bool acknowledged = false;
  for (unsigned int attempt = 0; attempt < SendTries && !acknowledged; ++attempt) {
    const unsigned long seen = ackCount();
    writeRaw(frame);
    acknowledged = waitAck(seen, AckTimeout, confirmationFollows);
    checkUsable();
  }
  m_txFcb = !m_txFcb;
  once.ended = true;
  if (once.take()) transmitted();
  if (!acknowledged) {
    // Not an error by itself: the confirmation (or its absence) decides.
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING,
                   Poco::format("FT1.2 frame not acknowledged after %u tries", SendTries));
    return std::chrono::steady_clock::now();
  }
  std::lock_guard<std::mutex> lock(m_ackMutex);
  return m_ackTime;
}

void FT12_SerialPort::resetLink() {
  std::lock_guard<std::mutex> sender(m_senderMutex);
  const std::vector<unsigned char> reset = ft12::encodeFixed(ft12::HostReset);
  for (unsigned int attempt = 0; attempt < ResetTries; ++attempt) {
    const unsigned long seen = ackCount();
    writeRaw(reset);
    if (waitAck(seen, ResetAckTimeout)) {
      m_txFcb = true;  // the first frame after a reset carries FCB 1
      return;
    }
    checkUsable();
  }
  throw Poco::TimeoutException("No acknowledgement of the FT1.2 reset");
}

// --- receiving --------------------------------------------------------------

void FT12_SerialPort::receiveLoop(connector::CallbackThread& self) {
  std::vector<unsigned char> bytes;
  const ft12::Parser::Sink sink = [this](const ft12::Item& item) { handleItem(item); };
  while (!self.stopRequested()) {
    const SerialLine::ReadResult r = m_line.read(bytes, m_parser.hasPartialFrame() ? kInterByteTimeout : -1);
    switch (r) {
      case SerialLine::Data:
        m_parser.feed(bytes.data(), bytes.size(), sink);
        break;
      case SerialLine::Quiet:
        m_parser.flushStale(sink);
        break;
      case SerialLine::Woken:
        break;
      case SerialLine::Gone:
        if (!self.stopRequested()) lineLost();
        return;
    }
  }
}

void FT12_SerialPort::sendAck() {
  const unsigned char ack = ft12::Ack;
  std::lock_guard<std::mutex> lock(m_writeMutex);
  m_line.write(&ack, 1);  // a failing line shows at the next read
}

void FT12_SerialPort::handleItem(const ft12::Item& item) {
  try {
    switch (item.kind) {
      case ft12::Item::Acknowledgement:
        noteAck();
        return;
      case ft12::Item::Fixed:
        if ((item.control & ft12::ControlPrm) == 0) {
          noteAck();  // a secondary's fixed-frame acknowledgement
          return;
        }
        sendAck();
        if ((item.control & ft12::ControlFunctionMask) == ft12::FunctionReset) {
          // The transceiver reset its link: both frame-count bits start
          // again and its communication mode must be written again. Its
          // next new frame carries bit 1, so a frame with bit 0 and the
          // content of the last one taken is a repetition of that frame
          // (sent again because its acknowledgement came late) and is
          // dropped, not taken a second time. The answers to the
          // communication-mode write may come before that repetition, so
          // the last L_Data frame stays the one to look for until a new
          // L_Data frame comes.
          m_lastFcb = false;
          m_repeatAfterReset = m_lastLData;
          m_txFcb = true;
          if (isOpen()) scheduleCommunicationModeRestore();
        }
        return;
      case ft12::Item::Variable: {
        // Whatever becomes of the frame, a sender waiting for the frame after
        // its acknowledgement may go on once it is handled.
        struct Seen {
          FT12_SerialPort& port;
          ~Seen() {
            try {
              port.noteFrame();
            } catch (...) {
            }
          }
        } seen{*this};
        const bool fcb = (item.control & ft12::ControlFcb) != 0;
        const bool checked = (item.control & ft12::ControlFcv) != 0;
        if (checked && ((m_haveLast && fcb == m_lastFcb && item.data == m_lastData) ||
                        (!fcb && m_repeatAfterReset && item.data == *m_repeatAfterReset))) {
          sendAck();
          return;  // a repeat of the frame before (or before the reset): acknowledged, dropped
        }
        // Flow control: a frame the signal slots have no room for yet is
        // left unacknowledged, and the transceiver sends it again.
        if (!mayReceive()) {
          ++m_withheld;
          return;
        }
        sendAck();
        if (m_withheld > 0) {
          ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING,
                         Poco::format("Signal slots fell behind: %lu received frames were left unacknowledged "
                                      "for the transceiver to repeat",
                                      m_withheld));
          m_withheld = 0;
        }
        m_haveLast = true;
        m_lastFcb = fcb;
        m_lastData = item.data;
        if (isLData(item.data)) {
          m_lastLData = item.data;
          m_repeatAfterReset.reset();
        }
        frameReceived(item.data);
        return;
      }
    }
  } catch (const std::exception& e) {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, std::string("Received frame not handled: ") + e.what());
  }
}

void FT12_SerialPort::lineLost() {
  if (!m_usable.exchange(false)) return;
  m_lost = true;
  setLineUp(false);
  m_ackCv.notify_all();
  AccessPortException lost("Serial line lost");
  ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, lost.displayText() + ": " + getSerialDeviceName());
  recordError(lost);
}

void FT12_SerialPort::scheduleCommunicationModeRestore() {
  std::lock_guard<std::mutex> lock(m_restoreMutex);
  if (m_restoreBusy) {
    // The running write may have reached the transceiver before this reset:
    // it writes once more when it is done.
    m_restoreAgain = true;
    return;
  }
  m_restoreBusy = true;
  m_restoreAgain = false;
  m_restoreThread.reset(new connector::CallbackThread(kRestoreThreadName, [this](connector::CallbackThread&) {
    while (true) {
      try {
        restoreCommunicationMode();
      } catch (...) {
        std::lock_guard<std::mutex> ended(m_restoreMutex);
        m_restoreBusy = false;  // the next reset starts a new write
        throw;
      }
      std::lock_guard<std::mutex> again(m_restoreMutex);
      if (!m_restoreAgain) {
        m_restoreBusy = false;
        return;
      }
      m_restoreAgain = false;
    }
  }));
  try {
    m_restoreThread->start();
  } catch (...) {
    m_restoreBusy = false;  // the next reset tries again
    throw;
  }
}

}  // namespace access
}  // namespace zadode
