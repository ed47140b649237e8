#pragma once
// A port on its own simulated transceiver, with recorders for the port's
// events and received packets.
#include "support/SimTransceiver.h"
#include "zadode/access/FT12_SerialPort.h"
#include "zadode/access/TelegramPacket.h"

#include <boost/signals2.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace transporttest {

using simtest::Bytes;
using simtest::hexBytes;
using simtest::hexString;

// Collects values delivered on some thread; waits are bounded.
template <typename T>
class Recorder {
 public:
  void add(T value) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_values.push_back(std::move(value));
    }
    m_cv.notify_all();
  }
  // Waits until at least n values arrived (or the time-out); returns a copy.
  std::vector<T> waitFor(std::size_t n, double timeoutS = 5.0) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::duration<double>(timeoutS), [&] { return m_values.size() >= n; });
    return m_values;
  }
  std::vector<T> values() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.clear();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<T> m_values;
};

inline Bytes packetBytes(const std::shared_ptr<zadode::connector::AbstractPacket>& p) {
  Bytes b(p->size());
  if (!b.empty()) p->writeToBuffer(b.data(), static_cast<unsigned int>(b.size()));
  return b;
}

class PortFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    port = std::make_shared<zadode::access::FT12_SerialPort>(true);
    eventConnection = port->getEventSignal().connect([this](unsigned long e) { events.add(e); });
    // Only indications: local device management confirmations also reach
    // the Rx signal, and tests do not depend on them.
    rxConnection = port->getPacketSignalRx().connect([this](std::shared_ptr<zadode::connector::AbstractPacket> p) {
      Bytes b = packetBytes(p);
      if (!b.empty() && b[0] == 0x29) received.add(std::move(b));
    });
  }

  void TearDown() override {
    eventConnection.disconnect();
    rxConnection.disconnect();
    port.reset();
  }

  void openPort() {
    port->open(sim.slavePath());
    ASSERT_TRUE(port->isOpen());
    events.waitFor(2);
  }

  std::shared_ptr<zadode::access::TelegramPacket> telegram(const std::string& hex) {
    return std::make_shared<zadode::access::TelegramPacket>(hexBytes(hex));
  }

  simtest::SimTransceiver sim;
  std::shared_ptr<zadode::access::FT12_SerialPort> port;
  Recorder<unsigned long> events;
  Recorder<Bytes> received;
  boost::signals2::scoped_connection eventConnection;
  boost::signals2::scoped_connection rxConnection;
};

// An L_Data.req of A_GroupValue_Write to 1/1/1 with one data bit.
const char* const kGroupWriteReq = "11 00 BC E0 00 00 09 01 01 00 81";
// An L_Data.ind from 1.1.5 to 1/1/1.
const char* const kGroupWriteInd = "29 00 BC E0 11 05 09 01 01 00 81";

}  // namespace transporttest
