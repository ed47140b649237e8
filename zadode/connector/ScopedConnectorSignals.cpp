#include "zadode/connector/ScopedConnectorSignals.h"

#include "zadode/connector/Connector.h"
#include "zadode/connector/KitLog.h"

#include <condition_variable>
#include <mutex>

namespace zadode {
namespace connector {

// Counts the handler calls in flight so the guard can wait for them.
struct ScopedConnectorSignals::Gate {
  std::mutex mutex;
  std::condition_variable cv;
  unsigned int inFlight = 0;
  unsigned long generation = 0;  // bumped by every connect and disconnect
};

namespace {
const char* const kLogger = "zadode.connector.ScopedConnectorSignals";
}

ScopedConnectorSignals::ScopedConnectorSignals(Connector& connector)
    : m_connector(connector), m_gate(std::make_shared<Gate>()) {
  m_connector.acquireSignalGuard();
}

ScopedConnectorSignals::~ScopedConnectorSignals() {
  try {
    disconnect();
  } catch (...) {
  }
  try {
    m_connector.releaseSignalGuard();
  } catch (...) {
  }
}

void ScopedConnectorSignals::connectRx(PacketHandler handler) {
  if (m_connector.isSignalThread()) {
    // Packets reach handlers only on the signal thread, which is busy running
    // the caller: this handler will see nothing until its caller returns.
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_WARNING,
                   "Signal guard made on the signal thread: its handler receives nothing during the caller's run");
  }
  std::shared_ptr<Gate> gate = m_gate;
  unsigned long generation;
  {
    std::lock_guard<std::mutex> lock(gate->mutex);
    generation = ++gate->generation;
  }
  auto slot = [gate, generation, handler](std::shared_ptr<AbstractPacket> packet) {
    {
      std::lock_guard<std::mutex> lock(gate->mutex);
      if (gate->generation != generation) return;  // replaced or disconnected meanwhile
      ++gate->inFlight;
    }
    struct Leave {
      Gate& g;
      ~Leave() {
        {
          std::lock_guard<std::mutex> lock(g.mutex);
          --g.inFlight;
        }
        g.cv.notify_all();
      }
    } leave{*gate};
    if (handler) handler(std::move(packet));
  };
  boost::signals2::connection previous = m_connection;
  m_connection = m_connector.getPacketSignalRx().connect(slot, boost::signals2::at_back);
  previous.disconnect();
}

void ScopedConnectorSignals::disconnect() {
  m_connection.disconnect();
  std::unique_lock<std::mutex> lock(m_gate->mutex);
  ++m_gate->generation;
  if (m_connector.isSignalThread()) return;  // the running call is our caller
  m_gate->cv.wait(lock, [this] { return m_gate->inFlight == 0; });
}

}  // namespace connector
}  // namespace zadode
